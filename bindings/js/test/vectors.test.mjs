// The repository's vector files, replayed through the JavaScript API.
import assert from 'node:assert/strict';
import { readdirSync } from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import { numrt, repository } from './package.js';
import { Replay, replayFile } from './vector-replay.js';

const vectors = path.join(repository, 'tests/vectors');
const files = readdirSync(vectors).filter((f) => f.endsWith('.txt')).sort();
const reached = new Set();
const skippedLines = [];

for (const file of files) {
  test(`vector file ${file}`, async () => {
    // One runtime per file, as `numrt check` runs one session per file.
    const rt = await numrt.Runtime.create();
    try {
      const replay = new Replay(rt);
      const skipped = [];
      const failures = replayFile(path.join(vectors, file), replay, skipped);
      skippedLines.push(...skipped.map((s) => ({ file, ...s })));
      for (const m of replay.methods) reached.add(m);
      // Every text and date a line obtained has been released; only the
      // locale's two objects stay with the instance.
      assert.ok(rt._liveHostObjects() <= 2, `${rt._liveHostObjects()} host objects alive`);
      assert.equal(rt._hostFaults(), 0);
      assert.deepEqual(failures.map((f) => `${file}:${f.number}: ${f.line}: ${f.why}`), []);
    } finally {
      rt.close();
    }
  });
}

after(() => {
  // Lines the API cannot express, each with its reason.
  for (const s of skippedLines) console.log(`# skipped ${s.file}:${s.number}: ${s.line}: ${s.why}`);
});

test('the vectors reach every slot family through the API', { skip: files.length === 0 }, async () => {
  // Runs after the files (node --test runs a file's tests in order).
  const methods = [
    'add', 'subtract', 'multiply', 'divide', 'intDivide', 'modulo', 'power', 'equal', 'notEqual', 'lessThan',
    'lessOrEqual', 'greaterThan', 'greaterOrEqual', 'convert', 'parse', 'toText', 'fromBool', 'dateToNumber',
    'numberToDate', 'abs', 'negate', 'sign', 'sin', 'cos', 'tan', 'atan', 'log', 'exp', 'sqrt', 'nextRandom',
    'seedRandom', 'truncate', 'floor', 'round', 'renderCurrency', 'renderPercent', 'toBool', 'renderNumber',
    'textIsNumber', 'addToDate', 'subtractFromDate', 'ddb', 'fv', 'ipmt', 'irr', 'mirr', 'nper', 'npv', 'pmt',
    'ppmt', 'pv', 'rate', 'sln', 'syd', 'isDigitOfBase',
  ];
  assert.deepEqual(methods.filter((m) => !reached.has(m)), []);
});
