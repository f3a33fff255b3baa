// The runtime: creation and closing, the locale and the generator, errors
// as exceptions, and the methods agreeing with rt.eval bit for bit.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { numrt } from './package.js';
import { bitsOfDouble } from './vector-replay.js';

const { Currency, Long, Single, Runtime } = numrt;

test('a closed runtime refuses calls; closing twice is harmless', async () => {
  const rt = await Runtime.create();
  assert.equal(rt.add(1, 2), 3);
  rt.close();
  rt.close();
  assert.equal(rt.closed, true);
  assert.throws(() => rt.add(1, 2), TypeError);
});

test('runtimes are separate instances: locale and generator', async () => {
  const a = await Runtime.create({ decimal: ',', grouping: '.', currencySymbol: '€', currencyDigits: 1, seed: 7 });
  const b = await Runtime.create({ seed: 7 });
  try {
    assert.equal(a.renderCurrency(1234.56), '€1.234,6');
    assert.equal(b.renderCurrency(1234.56), '$1,234.56');
    assert.equal(a.parse('1.234,5'), 1234.5);
    assert.equal(a.nextRandom().bits, b.nextRandom().bits); // the same seed, the same sequence
    a.seedRandom(8);
    assert.notEqual(a.nextRandom().bits, b.nextRandom().bits);
    // Slot 52: seeded from the tick count, which it returns (a 32-bit count).
    const tick = a.seedRandomFromClock();
    assert.ok(Number.isInteger(tick) && tick >= 0 && tick < 2 ** 32);
    a.decimal = undefined; // the locale reports nothing: the library's fallback
    assert.equal(a.decimal, undefined);
    assert.equal(typeof a.toText(1.5), 'string');
  } finally {
    a.close();
    b.close();
  }
});

test('runtime errors are exceptions of their class, with every number raised', async () => {
  const rt = await Runtime.create();
  try {
    const cases = [
      [() => rt.divide(1, 0), numrt.DivisionByZeroError, RangeError, 11],
      [() => rt.sqrt(-4), numrt.InvalidArgumentError, RangeError, 5],
      [() => rt.add(1e308, 1e308), numrt.OverflowError, RangeError, 6],
      [() => rt.parse('abc'), numrt.TypeMismatchError, TypeError, 13],
      [() => rt.intDivide(new Currency('1'), 0), numrt.DivisionByZeroError, RangeError, 11],
    ];
    for (const [call, cls, builtin, number] of cases) {
      const e = assert.throws(call, cls) ?? captured(call);
      assert.ok(e instanceof builtin && e instanceof numrt.NumrtError, cls.name);
      assert.equal(e.number, number);
      assert.deepEqual(e.errors, [number]);
      assert.equal(e.index, undefined);
      assert.match(e.message, new RegExp(`^error ${number}: `));
    }
    // The runtime stays usable after an error, with no error carried over.
    assert.equal(rt.add(1, 2), 3);
  } finally {
    rt.close();
  }
});

function captured(call) {
  try {
    call();
  } catch (e) {
    return e;
  }
  return undefined;
}

test('expression faults are ExpressionError with the column', async () => {
  const rt = await Runtime.create();
  try {
    const e = captured(() => rt.eval('Add(1,'));
    assert.ok(e instanceof numrt.ExpressionError && e instanceof SyntaxError);
    assert.equal(e.column, 7);
    assert.ok(captured(() => rt.eval('1 / 0')) instanceof numrt.DivisionByZeroError);
    assert.equal(rt.eval('3 + 0.5'), 3.5);
    assert.equal(rt.eval('"ab"'), 'ab');
    assert.ok(rt.eval('#2000-01-01#') instanceof Date);
  } finally {
    rt.close();
  }
});

test('operands of the wrong kind are TypeErrors before any call', async () => {
  const rt = await Runtime.create();
  try {
    for (const bad of ['1', 1n, null, undefined, {}]) assert.throws(() => rt.add(bad, 1), TypeError);
    assert.throws(() => rt.add(1, 1, 'Integer'), TypeError);
    assert.throws(() => rt.isDigitOfBase('ab', 16), TypeError);
  } finally {
    rt.close();
  }
});

// ---------------------------------------------------------------------------
// Methods against rt.eval, bit for bit
// ---------------------------------------------------------------------------

function* randomValues(seed) {
  let x = BigInt(seed) | 1n;
  const next = () => (x = BigInt.asUintN(64, x * 6364136223846793005n + 1442695040888963407n));
  const special = [0, -0, 1, -1, 0.5, 2.5, -2.5, 1e308, 5e-324, Infinity, NaN, 922337203685477];
  for (;;) {
    const r = next();
    const kind = Number(r >> 62n);
    const pick = Number((r >> 32n) & 0xffffn);
    if (kind === 0) yield pick % 4 === 0 ? special[pick % special.length] : new Float64Array(new BigUint64Array([next()]).buffer)[0] * (pick % 3 === 0 ? 1 : 0) + (Number(next() % 2000000n) - 1000000) / 64;
    if (kind === 1) yield Single.fromBits(pick % 4 === 0 ? 0x7f800000 : Number(next() & 0xffffffffn) & 0xbfffffff);
    if (kind === 2) yield Currency.fromRaw(pick % 2 === 0 ? BigInt.asIntN(64, next()) : BigInt.asIntN(24, next()));
    if (kind === 3) yield new Long(Number(BigInt.asIntN(pick % 2 === 0 ? 32 : 8, next())));
  }
}

// The value as an exact literal of the expression grammar.
function literal(v) {
  if (typeof v === 'number') return `&h${bitsOfDouble(v).toString(16).toUpperCase()}#`;
  if (v instanceof Single) return `&h${v.bits.toString(16).toUpperCase()}!`;
  if (v instanceof Currency) return `&h${BigInt.asUintN(64, v.raw).toString(16).toUpperCase()}@`;
  return `&h${(v.value >>> 0).toString(16).toUpperCase()}&`;
}

function outcome(call) {
  try {
    const v = call();
    if (typeof v === 'number') return `Double ${bitsOfDouble(v)}`;
    if (v instanceof Single) return `Single ${v.bits}`;
    if (v instanceof Currency) return `Currency ${v.raw}`;
    if (v instanceof Long) return `Long ${v.value}`;
    return `${typeof v} ${String(v)}`;
  } catch (e) {
    if (!(e instanceof numrt.NumrtError)) throw e;
    return `errors ${e.errors}`;
  }
}

test('the methods agree with rt.eval bit for bit', async () => {
  const rt = await Runtime.create();
  try {
    const values = randomValues(2026);
    const binary = { add: 'Add', subtract: 'Subtract', multiply: 'Multiply', divide: 'Divide', intDivide: 'IntDivide', modulo: 'Modulo', power: 'Power' };
    const comparisons = { equal: 'Equal', lessThan: 'LessThan', greaterOrEqual: 'GreaterOrEqual' };
    const unary = { sin: 'Sine', cos: 'Cosine', atan: 'ArcTangent', log: 'NaturalLog', exp: 'Exponential', sqrt: 'SquareRoot', sign: 'Sign' };
    const results = [undefined, Long, Single, Number, Currency];
    const resultName = (r) => (r === undefined ? '' : ` as ${r === Number ? 'Double' : r.name}`);
    let calls = 0;
    for (let i = 0; i < 400; i++) {
      const a = values.next().value;
      const b = values.next().value;
      const r = results[i % results.length];
      for (const [method, name] of Object.entries(binary)) {
        const expression = `${name}(${literal(a)}, ${literal(b)})${resultName(r)}`;
        assert.equal(outcome(() => rt[method](a, b, r)), outcome(() => rt.eval(expression)), expression);
        calls++;
      }
      for (const [method, name] of Object.entries(comparisons)) {
        const expression = `${name}(${literal(a)}, ${literal(b)})`;
        assert.equal(outcome(() => rt[method](a, b)), outcome(() => rt.eval(expression)), expression);
      }
      for (const [method, name] of Object.entries(unary)) {
        if (a instanceof Long && method === 'sign') continue;
        const expression = `${name}(${literal(a)})${resultName(r)}`;
        assert.equal(outcome(() => rt[method](a, r)), outcome(() => rt.eval(expression)), expression);
      }
      if (!(a instanceof Long)) {
        const digits = i % 5;
        const expression = `Round(${literal(a)}, ${digits})${resultName(r)}`;
        assert.equal(outcome(() => rt.round(a, digits, r)), outcome(() => rt.eval(expression)), expression);
        const rendered = `RenderNumber(${literal(a)}, ${digits})`;
        assert.equal(outcome(() => rt.renderNumber(a, digits)), outcome(() => rt.eval(rendered)), rendered);
      }
    }
    assert.ok(calls >= 2800);
  } finally {
    rt.close();
  }
});

test('a Long operand of round and of the own-type functions goes through its Double, as rt.eval takes it', async () => {
  const rt = await Runtime.create();
  try {
    const ownType = { abs: 'Abs', negate: 'Negate', floor: 'Floor', truncate: 'Truncate' };
    const results = [undefined, Long, Single, Number, Currency];
    const resultName = (r) => (r === undefined ? '' : ` as ${r === Number ? 'Double' : r.name}`);
    for (const v of [0, 1, -1, 7, -5, 123456789, 2147483647, -2147483648]) {
      const a = new Long(v);
      for (const r of results) {
        for (const [method, name] of Object.entries(ownType)) {
          if (r === Long) continue; // the grammar gives these no Long result (Long(Abs(x)) is a conversion)
          const expression = `${name}(${literal(a)})${resultName(r)}`;
          assert.equal(outcome(() => rt[method](a, r)), outcome(() => rt.eval(expression)), expression);
        }
        for (const digits of [0, 2, -1]) {
          const expression = `Round(${literal(a)}, ${digits})${resultName(r)}`;
          assert.equal(outcome(() => rt.round(a, digits, r)), outcome(() => rt.eval(expression)), expression);
        }
      }
    }
  } finally {
    rt.close();
  }
});

test('evaluateLine answers a line as the command does, in one session', async () => {
  const rt = await Runtime.create();
  try {
    const cases = [
      ['Let rate = 0.05', { status: 'nothing' }],
      ['rate * 2', { status: 'value', value: '0.1', type: 'Double', bits: '0x3FB999999999999A' }],
      ['ans + 1', { status: 'value', value: '1.1', type: 'Double' }],
      ['1 / 0', { status: 'runtime-error', error: 11, column: 3 }],
      ['sqrt(2', { status: 'expression-error' }],
      ['@locale decimal="," grouping="."', { status: 'nothing' }],
      ['RenderNumber(1234.5)', { status: 'value', value: '1.234,50', type: 'Text' }],
    ];
    for (const [line, wanted] of cases) {
      const answer = rt.evaluateLine(line);
      for (const [key, value] of Object.entries(wanted)) assert.equal(answer[key], value, `${line}: ${key}`);
    }
    // The directive changed the locale the runtime's properties report.
    assert.equal(rt.decimal, ',');
    assert.equal(rt.grouping, '.');
    assert.match(rt.evaluateLine('3 + 0.5').trace, /^slot 1 AddWide/);
  } finally {
    rt.close();
  }
});
