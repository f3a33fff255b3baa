// Run from the scratch project the packed tarball was installed into: the
// package resolves by its name, through its `exports`, with its .wasm.
import assert from 'node:assert/strict';
import { createRequire } from 'node:module';

import { Currency, Long, Runtime, TypeMismatchError } from 'numrt';

const rt = await Runtime.create();
assert.equal(rt.eval('3 + 0.5'), 3.5);
assert.equal(rt.renderCurrency(new Currency('-1234.5')), '($1,234.50)');
assert.equal(rt.add(new Long(2), new Long(3)).value, 5);
assert.throws(() => rt.parse('x'), TypeMismatchError);
rt.close();
const resolved = createRequire(import.meta.url).resolve('numrt/package.json');
assert.match(resolved, /node_modules\/numrt\/package\.json$/);
console.log('scratch project: numrt imported from', resolved);
