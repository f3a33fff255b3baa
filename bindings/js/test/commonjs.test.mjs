// require('numrt') in a CommonJS program where node cannot require an ES
// module (--no-experimental-require-module): the same API and the same
// answers as the ES module.  NUMRT_JS_NODE names another node to run it
// with as well (the npm stage passes Debian's node 18).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';

import { numrt, packageDir } from './package.js';

const check = path.join(path.dirname(fileURLToPath(import.meta.url)), 'commonjs-check.cjs');

function esmAnswers() {
  const { Currency, Long, Runtime, Single } = numrt;
  const rt = Runtime.createSync();
  const later = Runtime.createSync({ decimal: ',', grouping: '.' });
  try {
    return {
      names: Object.keys(numrt).sort(),
      sum: rt.add(0.1, 0.2),
      currency: String(rt.multiply(new Currency('19.99'), new Long(3))),
      chained: new Currency('1.25').plus(2).toFixed(2),
      single: rt.divide(new Single(1), new Single(3)).bits,
      rendered: later.renderNumber(1234.5, 2),
      errors: ['DivisionByZeroError 11', 'OverflowError 6'],
    };
  } finally {
    rt.close();
    later.close();
  }
}

const nodes = [[process.execPath, '--no-experimental-require-module']];
if (process.env.NUMRT_JS_NODE) nodes.push([process.env.NUMRT_JS_NODE]);

for (const [node, ...flags] of nodes) {
  test(`require() gives the ES module's API and answers (${path.basename(node)} ${flags.join(' ')})`, () => {
    const out = JSON.parse(execFileSync(node, [...flags, check, packageDir], { encoding: 'utf8' }));
    const { valueNames, ...rest } = out;
    assert.deepEqual(rest, esmAnswers());
    assert.deepEqual(valueNames, ['Currency', 'Long', 'Single', 'defaultRuntime']);
  });
}
