// What the package refuses, and how it says so: a Runtime made without
// create, the checked conversions (the command's rule, error 6 before any
// slot call), arguments of the wrong type named with the method, the
// argument and what was received, the value classes' own constructors,
// and the locale settings the library cannot show.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { numrt } from './package.js';

const { Currency, Long, OverflowError, Runtime, Single } = numrt;

test('new Runtime() points to Runtime.create()', () => {
  assert.throws(() => new Runtime(), { name: 'TypeError', message: /Runtime\.create\(\)/ });
});

// The value as an exact literal of the command's grammar.
const bits = (v) => new BigUint64Array(new Float64Array([v]).buffer)[0];
function literal(v) {
  if (typeof v === 'number') return `&h${bits(v).toString(16).toUpperCase()}#`;
  if (v instanceof Single) return `&h${v.bits.toString(16).toUpperCase()}!`;
  if (v instanceof Currency) return `&h${BigInt.asUintN(64, v.raw).toString(16).toUpperCase()}@`;
  return `&h${(v.value >>> 0).toString(16).toUpperCase()}&`;
}
const shown = (v) => (v instanceof Long ? `Long ${v.value}` : v instanceof Single ? `Single ${v.bits}` : v instanceof Currency ? `Currency ${v.raw}` : `Double ${bits(v)}`);

test('toLong, toSingle, toCurrency raise error 6 exactly where the command does, convert stays raw', async () => {
  const rt = await Runtime.create();
  try {
    const values = [
      0, -0.5, 2.5, -2147483648.5, -2147483648.6, 2147483647.4, 2147483647.5, 1e300, -1e300, NaN, Infinity,
      3.4028234663852886e38, 3.4028235677973366e38, 922337203685477.5, 922337203685477.6, -922337203685477.6,
      new Single(3.4e38), Single.fromBits(0x7fc00000), new Single('2147483647'), Currency.fromRaw(21474836474999n),
      Currency.fromRaw(21474836475000n), Currency.fromRaw(-21474836485000n), Currency.fromRaw(-21474836485001n), new Long(-7),
    ];
    const methods = { toLong: 'Long', toSingle: 'Single', toCurrency: 'Currency' };
    let refused = 0;
    for (const v of values) {
      for (const [method, type] of Object.entries(methods)) {
        let command;
        try {
          command = shown(rt.eval(`${type}(${literal(v)})`));
        } catch (e) {
          command = `error ${e.number}`;
        }
        let ours;
        try {
          ours = shown(rt[method](v));
        } catch (e) {
          assert.ok(e instanceof OverflowError, `${method}(${shown(v)}): ${e}`);
          ours = `error ${e.number}`;
          refused++;
        }
        assert.equal(ours, command, `${method}(${shown(v)}) against the command's ${type}(x)`);
        if (!ours.startsWith('error')) assert.equal(ours, shown(rt.convert(v, numrt[type] ?? Number)));
      }
    }
    assert.ok(refused >= 12, `only ${refused} refusals: the table lost its edges`);
    // The raw conversion beside: the library's saturation, no error.
    assert.equal(rt.convert(1e300, Long).value, 2147483647);
    assert.equal(rt.convert(NaN, Long).value, 0);
  } finally {
    rt.close();
  }
});

test('argument errors name the method, the argument and what was received', async () => {
  const rt = await Runtime.create();
  try {
    const cases = [
      [() => rt.round(1.5, '2'), TypeError, /^Runtime\.round: digits .* not the string "2"$/],
      [() => rt.add('1', 2), TypeError, /^Runtime\.add: a .* not the string "1"$/],
      [() => rt.multiply(2, null), TypeError, /^Runtime\.multiply: b .* not null$/],
      [() => rt.sin({}), TypeError, /^Runtime\.sin: x .* not an object$/],
      [() => rt.add(1, 2, 'Integer'), TypeError, /^Runtime\.add: result .* not the string "Integer"$/],
      [() => rt.add(new Uint16Array(2), 1), TypeError, /^Runtime\.add: a .* not a Uint16Array$/],
      [() => rt.parse(12), TypeError, /^Runtime\.parse: text is a string, not the number 12$/],
      [() => rt.renderNumber(1, 2, 'yes'), TypeError, /^Runtime\.renderNumber: leadingZero .* not the string "yes"$/],
      [() => rt.npv(0.1, [1, '2']), TypeError, /^Runtime\.npv: values\[1\] .* not the string "2"$/],
      [() => rt.dateToNumber('2000-01-01'), TypeError, /^Runtime\.dateToNumber: date .* not the string "2000-01-01"$/],
      [() => rt.toLong(5n), TypeError, /^Runtime\.toLong: x .* not the bigint 5n$/],
      [() => new Long('5'), TypeError, /not the string "5"$/],
      [() => new Long(2 ** 31), RangeError, /not 2147483648$/],
      [() => new Single({}), TypeError, /not an object$/],
      [() => new Single(null), TypeError, /not null$/],
      [() => new Currency(1.5), TypeError, /not the number 1\.5$/],
      [() => Currency.fromRaw(1.5), RangeError, /not 1\.5$/],
      [() => Currency.fromRaw(2 ** 60), RangeError, /bigint/],
      [() => Currency.fromRaw('15000'), TypeError, /not the string "15000"$/],
    ];
    for (const [call, cls, message] of cases) assert.throws(call, (e) => e instanceof cls && message.test(e.message), String(message));
    // What they still take.
    assert.equal(Currency.fromRaw(2 ** 53 - 1).raw, 2n ** 53n - 1n);
    assert.equal(new Single(5n).valueOf(), 5);
    assert.equal(new Long(-5n).value, -5);
  } finally {
    rt.close();
  }
});

test('equal separators warn as the command does; a currency symbol is one UTF-16 unit', async () => {
  const warnings = [];
  const listen = (w) => warnings.push(w);
  process.on('warning', listen);
  try {
    const same = await Runtime.create({ decimal: ',', grouping: ',' });
    const apart = await Runtime.create({ decimal: ',', grouping: '.' });
    await new Promise((resolve) => setImmediate(resolve));
    same.close();
    apart.close();
    assert.equal(warnings.length, 1);
    assert.equal(warnings[0].name, 'NumrtWarning');
    assert.match(warnings[0].message, /both ','/);
  } finally {
    process.off('warning', listen);
  }
  for (const symbol of ['EUR', '\u{1F4B0}']) {
    await assert.rejects(Runtime.create({ currencySymbol: symbol }), { name: 'RangeError', message: /one UTF-16 unit/ });
  }
  const rt = await Runtime.create({ currencySymbol: '€' });
  try {
    assert.throws(() => { rt.currencySymbol = 'kr'; }, RangeError);
    assert.equal(rt.currencySymbol, '€');
    assert.equal(rt.renderCurrency(1.5, 2), '€1.50');
  } finally {
    rt.close();
  }
});

test('a separator is one UTF-16 unit, and so is a symbol: no empty one', async () => {
  // The library would use the first unit, or its default for an empty text.
  for (const [key, text] of [['decimal', ',,'], ['grouping', ''], ['decimal', '\u{1F4B0}'], ['currencySymbol', '']]) {
    await assert.rejects(Runtime.create({ [key]: text }), { name: 'RangeError', message: new RegExp(`^Runtime.${key} is one UTF-16 unit`) });
  }
  const rt = await Runtime.create({ decimal: ',', grouping: '.' });
  try {
    for (const [key, text] of [['decimal', ''], ['grouping', '::'], ['currencySymbol', '']]) {
      assert.throws(() => { rt[key] = text; }, RangeError);
    }
    assert.deepEqual([rt.decimal, rt.grouping, rt.currencySymbol], [',', '.', '$']);
    assert.equal(rt.renderNumber(1234.5, 1), '1.234,5');
  } finally {
    rt.close();
  }
});

test('currency digits set back to none give the default, not the last value', async () => {
  // The library keeps the digits it read last when the locale reports
  // nothing; none must not leave the one digit in place.
  const rt = await Runtime.create({ currencyDigits: 1 });
  try {
    assert.equal(rt.renderCurrency(1), '$1.0');
    rt.currencyDigits = null;
    assert.equal(rt.currencyDigits, undefined);
    assert.equal(rt.renderCurrency(1), '$1.00');
    rt.evaluateLine('@locale digits=0');
    assert.equal(rt.currencyDigits, 0);
    rt.evaluateLine('@locale digits=none');
    assert.equal(rt.currencyDigits, undefined);
    assert.equal(rt.renderCurrency(1), '$1.00');
  } finally {
    rt.close();
  }
});

test('a runtime closes by Symbol.dispose and Symbol.asyncDispose', async () => {
  const sync = Runtime.createSync();
  sync[Symbol.dispose]();
  assert.equal(sync.closed, true);
  const later = await Runtime.create();
  await later[Symbol.asyncDispose]();
  assert.equal(later.closed, true);
  assert.throws(() => later.add(1, 2), TypeError);
});
