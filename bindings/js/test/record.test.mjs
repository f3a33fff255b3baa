// Recording: Runtime.create({ record }) writes every slot call in the
// recorder's format (docs/porting.md), to a file in node or to a function,
// and changes no result.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { test } from 'node:test';

import { numrt } from './package.js';

const { Runtime } = numrt;
const CALL = /^% \d+ (new|\d+)( \S+)* =>( \S+)* ;$/;

function program(rt) {
  rt.seedRandom(5);
  return [rt.add(3, 0.5), rt.renderNumber(1234.5), rt.parse('1,5'), rt.nextRandom().bits, rt.sqrt(2)];
}

test('a file recording holds every call, and the results do not change', async () => {
  const dir = mkdtempSync(join(tmpdir(), 'numrt-record-'));
  try {
    const path = join(dir, 'run.rec');
    const recorded = await Runtime.create({ record: path, decimal: ',', grouping: '.' });
    const plain = await Runtime.create({ decimal: ',', grouping: '.' });
    assert.deepEqual(program(recorded), program(plain));
    recorded.close();
    plain.close();
    const lines = readFileSync(path, 'ascii').trimEnd().split('\n');
    assert.match(lines[0], /^# numrt recording/);
    assert.equal(lines[1], '% 1 new => ok ;');
    assert.equal(lines.at(-1), '% 1 0 => ;');
    assert.ok(lines.includes('@locale decimal="," grouping="."'), lines.join('\n'));
    assert.ok(lines.some((l) => /^% 1 1 d:4008000000000000 d:3FE0000000000000 tw:00020202 o:[0-9A-F]{16} => w:400C000000000000 ;$/.test(l)), lines.join('\n'));
    assert.ok(lines.some((l) => l.endsWith('T:"1.234,50" ;')), lines.join('\n'));
    for (const line of lines.slice(1)) assert.ok(line.startsWith('@locale ') || CALL.test(line), line);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('a function receives the lines; a wrong record option is refused', async () => {
  let text = '';
  const rt = await Runtime.create({ record: (lines) => { text += lines; } });
  assert.equal(rt.add(1, 2), 3);
  rt.close();
  assert.match(text, /^# numrt recording.*\n% \d+ new => ok ;\n% \d+ 1 d:3FF0000000000000 d:4000000000000000 tw:00020202 o:[0-9A-F]{16} => w:4008000000000000 ;\n% \d+ 0 => ;\n$/);
  await assert.rejects(Runtime.create({ record: 42 }), /record is a function that takes the recording's lines, or a file path, not/);
});

test('an unwritable recording is reported once and the calls go on', async () => {
  const written = [];
  const write = process.stderr.write;
  process.stderr.write = (chunk) => {
    written.push(String(chunk));
    return true;
  };
  let rt;
  try {
    rt = Runtime.createSync({ record: join(tmpdir(), 'no-such-directory-numrt', 'run.rec') });
    for (let i = 0; i < 3; i++) assert.equal(rt.add(1, 2), 3);
    rt.close();
  } finally {
    process.stderr.write = write;
  }
  const said = written.join('');
  assert.equal(said.split('numrt_record:').length - 1, 1, said);
  assert.match(said, /the calls go on unrecorded/);
});
