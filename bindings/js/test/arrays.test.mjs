// Typed arrays: one wasm loop per call over Float64Array, Float32Array,
// Int32Array and BigInt64Array (Currency raw counts), element for element
// the same as the scalar methods.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { numrt } from './package.js';

const { Currency, Long, Single, Runtime } = numrt;

const rt = await Runtime.create();
test.after(() => rt.close());

// The scalar value of element i of a typed array, and back.
const scalar = (array, i) =>
  array instanceof Float64Array ? array[i]
    : array instanceof Float32Array ? new Single(array[i])
      : array instanceof Int32Array ? new Long(array[i])
        : Currency.fromRaw(array[i]);
const same = (a, b) => (typeof a === 'number' ? Object.is(a, b) : a.equals(b));

const inputs = {
  Float64Array: new Float64Array([1.5, -2.5, 0.1, 1e300, -0, 3]),
  Float32Array: new Float32Array([1.5, -2.5, 0.1, 3e38, -0, 3]),
  Int32Array: new Int32Array([1, -2, 7, 2147483647, 0, 3]),
  BigInt64Array: new BigInt64Array([15000n, -25000n, 1n, 2n ** 62n, 0n, 30000n]),
};

test('binary operators over every array type, with a scalar or an array beside', () => {
  for (const [name, a] of Object.entries(inputs)) {
    for (const [otherName, b] of Object.entries(inputs)) {
      for (const op of ['add', 'multiply', 'subtract']) {
        let out;
        try {
          out = rt[op](a, b);
        } catch (e) {
          // the first element that raised, as the scalar call would
          assert.ok(e instanceof numrt.NumrtError && Number.isInteger(e.index), `${op} ${name} ${otherName}`);
          assert.throws(() => rt[op](scalar(a, e.index), scalar(b, e.index)), (s) => s.errors.join() === e.errors.join());
          continue;
        }
        for (let i = 0; i < a.length; i++) assert.ok(same(scalar(out, i), rt[op](scalar(a, i), scalar(b, i))), `${op} ${name} ${otherName} [${i}]`);
      }
    }
    const halves = rt.divide(a, 2);
    for (let i = 0; i < a.length; i++) assert.ok(same(scalar(halves, i), rt.divide(scalar(a, i), 2)), `${name} / 2 [${i}]`);
  }
});

test('the result type picks the array type', () => {
  const a = inputs.Float64Array.subarray(0, 3);
  assert.ok(rt.add(a, 1, Currency) instanceof BigInt64Array);
  assert.ok(rt.add(a, 1, Single) instanceof Float32Array);
  assert.ok(rt.add(a, 1, 'Long') instanceof Int32Array);
  assert.deepEqual(Array.from(rt.round(new Float64Array([2.5, 3.5, -2.5, 2.675]), 0)), [2, 4, -2, 3]);
  assert.deepEqual(Array.from(rt.round(new BigInt64Array([25000n, 35000n, -25000n]))), [20000n, 40000n, -30000n]);
  assert.deepEqual(Array.from(rt.convert(new Float64Array([1.23456, -1.23456]), Currency)), [12346n, -12345n]);
  assert.deepEqual(Array.from(rt.sign(new Float64Array([-3, 0, 2]))), [-1, 0, 1]);
  assert.deepEqual(Array.from(rt.abs(new Int32Array([-3, 4]))), [3, 4]); // a Long through its Double
  assert.deepEqual(Array.from(rt.lessThan(new Float64Array([1, 2, 3]), 2)), [1, 0, 0]);
});

test('the elementary functions agree with the scalar calls', () => {
  const x = new Float64Array(1000).map((_, i) => (i - 500) / 37);
  for (const f of ['sin', 'cos', 'tan', 'atan', 'exp']) {
    const out = rt[f](x);
    for (let i = 0; i < x.length; i++) assert.ok(Object.is(out[i], rt[f](x[i])), `${f}(${x[i]})`);
  }
  const positive = x.map(Math.abs).map((v) => v + 1);
  const logs = rt.log(positive);
  for (let i = 0; i < x.length; i++) assert.ok(Object.is(logs[i], rt.log(positive[i])));
});

test('an error stops at its element and names it', () => {
  const e = assert.throws(() => rt.divide(new Float64Array([1, 2, 3]), new Float64Array([1, 0, 0])), numrt.DivisionByZeroError) ?? null;
  void e;
  try {
    rt.sqrt(new Float64Array([4, 9, -1, -4]));
    assert.fail('no error');
  } catch (err) {
    assert.ok(err instanceof numrt.InvalidArgumentError);
    assert.equal(err.index, 2);
    assert.match(err.message, /at element 2/);
  }
  assert.throws(() => rt.add(new Float64Array(3), new Float64Array(4)), RangeError);
  assert.throws(() => rt.add(new Uint8Array(3), 1), TypeError);
});

test('long arrays run in chunks: whole results, the error index counted from the start', () => {
  const n = 3_000_000;
  const a = new Float64Array(n).map((_, i) => i);
  const out = rt.add(a, 0.5);
  assert.equal(out.length, n);
  assert.equal(out[n - 1], n - 0.5);
  assert.equal(out[4096], 4096.5); // the first element of the second chunk
  const x = new Float64Array(10_000).fill(4);
  x[9_000] = -1;
  try {
    rt.sqrt(x);
    assert.fail('no error');
  } catch (err) {
    assert.equal(err.index, 9_000);
  }
  assert.equal(rt.add(new Float64Array(0), 1).length, 0);
  assert.equal(rt.add(1, 2), 3); // the scalar path after them
});
