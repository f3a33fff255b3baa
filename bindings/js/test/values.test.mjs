// The value classes: Currency to and from decimal text exactly, Single from
// text rounded once, Long's range, and dates in UTC.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { numrt } from './package.js';

const { Currency, Long, Single, Runtime } = numrt;

test('Currency reads and writes decimal text exactly', () => {
  const cases = [
    ['0', 0n, '0'],
    ['1.5', 15000n, '1.5'],
    ['-1234.5', -12345000n, '-1234.5'],
    ['0.0001', 1n, '0.0001'],
    ['-0.0001', -1n, '-0.0001'],
    ['  +7.2500 ', 72500n, '7.25'],
    ['.5', 5000n, '0.5'],
    ['922337203685477.5807', 2n ** 63n - 1n, '922337203685477.5807'],
    ['-922337203685477.5808', -(2n ** 63n), '-922337203685477.5808'],
  ];
  for (const [text, raw, shown] of cases) {
    const c = new Currency(text);
    assert.equal(c.raw, raw, text);
    assert.equal(String(c), shown, text);
    assert.ok(Currency.fromRaw(raw).equals(c));
  }
  assert.equal(new Currency(12n).raw, 120000n); // a bigint counts whole units
});

test('Currency refuses what it cannot hold exactly', () => {
  assert.throws(() => new Currency('1.23456'), RangeError);
  assert.throws(() => new Currency('922337203685477.5808'), RangeError);
  assert.throws(() => new Currency('1e3'), TypeError);
  assert.throws(() => new Currency(''), TypeError);
  assert.throws(() => new Currency(1.5), TypeError); // a number goes through rt.convert
  assert.throws(() => Currency.fromRaw(2n ** 63n), RangeError);
});

test('every raw count survives the round trip through text', () => {
  let x = 0x9e3779b97f4a7c15n;
  for (let i = 0; i < 2000; i++) {
    x = BigInt.asUintN(64, x * 6364136223846793005n + 1442695040888963407n);
    const raw = BigInt.asIntN(64, i % 3 === 0 ? x >> BigInt(i % 60) : x);
    assert.equal(new Currency(String(Currency.fromRaw(raw))).raw, raw);
  }
});

test("Currency's number is the library's conversion to Double", async () => {
  const rt = await Runtime.create();
  try {
    for (const raw of [1n, -1n, 15000n, 123456789n, 2n ** 63n - 1n, -(2n ** 63n), 3n]) {
      const c = Currency.fromRaw(raw);
      assert.equal(Object.is(+c, rt.convert(c, Number)), true, String(raw));
    }
  } finally {
    rt.close();
  }
});

test('Single from text is rounded once, to the nearest binary32', () => {
  // 1 + 2^-24 + 2^-60: binary64 rounds it to the tie 1 + 2^-24, which then
  // goes to even (1.0); the text itself lies above the tie.
  const text = '1.000000059604644776130656540852';
  assert.equal(Math.fround(Number(text)), 1);
  assert.equal(new Single(text).bits, 0x3f800001);
  assert.equal(new Single('0.1').bits, 0x3dcccccd);
  assert.equal(new Single('-0').bits, 0x80000000);
  assert.equal(Single.fromBits(0x7fc00000).valueOf(), NaN);
  assert.equal(new Single(1.5).bits, 0x3fc00000);
});

test('Long holds 32-bit whole numbers only', () => {
  assert.equal(new Long(-2147483648).value, -2147483648);
  for (const bad of [2147483648, 1.5, NaN]) assert.throws(() => new Long(bad), RangeError);
});

test('dates cross in UTC, whole seconds; date parts pass unchecked', async () => {
  const rt = await Runtime.create();
  try {
    const d = new Date(Date.UTC(2000, 0, 1, 12, 0, 0));
    assert.equal(rt.dateToNumber(d), 36526.5);
    assert.deepEqual(rt.numberToDate(36526.5), d);
    assert.equal(rt.dateToNumber({ year: 1899, month: 12, day: 30 }), 0);
    assert.equal(rt.numberToDate(-657434).getUTCFullYear(), 100);
    assert.equal(rt.subtractFromDate(d, new Date(Date.UTC(1999, 11, 31, 12))), 1);
    assert.deepEqual(rt.addToDate(2, d), new Date(Date.UTC(2000, 0, 3, 12)));
    assert.equal(rt.dateToNumber(null), 0);
    assert.throws(() => rt.dateToNumber(new Date(Date.UTC(2000, 0, 1, 0, 0, 0, 5))), RangeError);
    assert.throws(() => rt.dateToNumber(new Date(NaN)), RangeError);
    // The library's own calendar check: a month 13 gives 0.
    assert.equal(rt.dateToNumber({ year: 2000, month: 13, day: 1 }), 0);
    assert.throws(() => rt.numberToDate(2958466), numrt.OverflowError);
  } finally {
    rt.close();
  }
});

test('Currency and Single chain: each method is the slot call on the default runtime, with its promotion', async () => {
  // A runtime of the user's with another locale: the default runtime keeps the host's default.
  const mine = await Runtime.create({ decimal: ',', grouping: '.', seed: 3 });
  const rt = Runtime.default;
  try {
    assert.ok(rt instanceof Runtime && rt !== mine);
    const same = (a, b) => assert.deepEqual([typeof a, a?.constructor?.name, String(a), a?.raw ?? a?.bits], [typeof b, b?.constructor?.name, String(b), b?.raw ?? b?.bits]);
    const operands = [new Currency('1.25'), new Currency('-922337203685477.5808'), new Single('0.1'), Single.fromBits(0x7f7fffff)];
    const others = [2, 0.1, new Long(3), new Currency('0.0001'), new Single(2.5), true];
    const pairs = { plus: 'add', minus: 'subtract', times: 'multiply', div: 'divide', eq: 'equal', lt: 'lessThan' };
    for (const v of operands) {
      for (const y of others) {
        for (const [method, slot] of Object.entries(pairs)) {
          let expected;
          try {
            expected = rt[slot](v, y);
          } catch (e) {
            assert.throws(() => v[method](y), (got) => got.constructor === e.constructor && got.number === e.number);
            continue;
          }
          same(v[method](y), expected);
        }
        assert.equal(v.cmp(y), rt.equal(v, y) ? 0 : rt.lessThan(v, y) ? -1 : 1);
      }
      same(v.round(1), rt.round(v, 1));
    }
    // The promotion: Currency with a number adds as Currency, multiplies as Double.
    assert.ok(new Currency('1.25').plus(2) instanceof Currency);
    assert.equal(new Currency('1.25').times(3), 3.75);
    assert.equal(String(new Currency('1.25').plus(2).times(new Currency('2'))), '6.5');
    assert.equal(new Single(1.5).plus(new Single(2)).bits, new Single(3.5).bits);
    // toFixed renders with '.' whatever the user's runtimes say.
    assert.equal(new Currency('1234.5678').toFixed(2), '1234.57');
    assert.equal(new Currency('-0.5').toFixed(2), '-0.50');
    assert.equal(mine.renderNumber(new Currency('1234.5678'), 2, true, false, false), '1234,57');
    assert.equal(new Single('0.1').toFixed(3), '0.100');
    // Closed by its user, the default runtime is made again.
    rt.close();
    assert.equal(new Currency('2').toFixed(1), '2.0');
    assert.notEqual(Runtime.default, rt);
  } finally {
    mine.close();
  }
});
