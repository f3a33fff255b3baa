// The host language's typed values: a JavaScript number is a Double; Long,
// Single and Currency are these small immutable classes.  This module
// needs no wasm: parsing and printing are its own.  The arithmetic methods
// of Currency and Single are slot calls, each on the package's default
// runtime (see defaultRuntime below), which the package's entry provides.

import { currentDefault } from './default.js';
import { describeValue } from './describe.js';

const f32 = new Float32Array(1);

// The runtime the value methods call (see default.js).
function on() {
  const rt = currentDefault();
  if (rt === undefined) {
    throw new Error(
      "numrt: the value methods compute on the package's default runtime, made with the first Runtime.create(); " +
      "import the package ('numrt', not only 'numrt/values') and await Runtime.create() first",
    );
  }
  return rt;
}

/** The runtime the value methods of Currency and Single call. */
export function defaultRuntime() {
  return on();
}

// The methods Currency and Single share: each one slot call (cmp: up to
// two comparisons) on the default runtime, with the library's promotion
// (Currency plus a number is a Currency, Currency times a number a Double).
const methods = {
  /** this + y (slot 1). */
  plus(y) { return on().add(this, y); },
  /** this - y (slot 3). */
  minus(y) { return on().subtract(this, y); },
  /** this * y (slot 5). */
  times(y) { return on().multiply(this, y); },
  /** this / y (slot 7). */
  div(y) { return on().divide(this, y); },
  /** this = y (slot 15). */
  eq(y) { return on().equal(this, y); },
  /** this < y (slot 17). */
  lt(y) { return on().lessThan(this, y); },
  /** 0 when this = y (slot 15), -1 when this < y (slot 17), else 1. */
  cmp(y) {
    const rt = on();
    if (rt.equal(this, y)) return 0;
    return rt.lessThan(this, y) ? -1 : 1;
  },
  /** Rounded half to even at `digits` decimals, in this value's type (slots 58, 59). */
  round(digits = 0) { return on().round(this, digits); },
  /** The text with exactly `digits` decimals, '.' and no grouping (slot 63, rounding as it renders). */
  toFixed(digits = 0) { return on().renderNumber(this, digits, true, false, false); },
};

const u32 = new Uint32Array(f32.buffer);

/** A 32-bit signed integer, the host's Long. */
export class Long {
  constructor(value = 0) {
    if (value instanceof Long) value = value.value;
    else if (typeof value === 'bigint') value = value >= -2147483648n && value <= 2147483647n ? Number(value) : NaN;
    else if (typeof value !== 'number') {
      throw new TypeError(`new Long: the value is a number, a bigint or a Long, not ${describeValue(value)}`);
    }
    if (!Number.isInteger(value) || value < -2147483648 || value > 2147483647) {
      throw new RangeError(`new Long: a Long is a whole number from -2147483648 to 2147483647, not ${String(arguments[0])}`);
    }
    this.value = value | 0;
    Object.freeze(this);
  }
  valueOf() {
    return this.value;
  }
  toString() {
    return String(this.value);
  }
  equals(other) {
    return other instanceof Long && other.value === this.value;
  }
}

// The binary32 nearest to a decimal text, rounded once: parseFloat rounds
// to binary64 first, which is wrong when that lands exactly halfway between
// two binary32 values; then the text itself decides, compared exactly.
function singleOfText(text) {
  const t = text.trim();
  const d = Number(t);
  if (Number.isNaN(d) && !/^[+-]?nan$/i.test(t)) throw new TypeError(`not a Single: ${JSON.stringify(text)}`);
  const f = Math.fround(d);
  if (!Number.isFinite(d) || f === d) return f;
  const other = f < d ? nextToward(f, Infinity) : nextToward(f, -Infinity);
  const lo = Math.min(f, other);
  const hi = Math.max(f, other);
  if ((lo + hi) / 2 !== d) return f; // not a tie in binary64: one rounding was enough
  const m = /^([+-]?)(\d*)(?:\.(\d*))?(?:[eE]([+-]?\d+))?$/.exec(t);
  if (!m) return f;
  const [num, den] = exactRational(m);
  const [dn, dd] = exactOfDouble(d);
  const cmp = num * dd - dn * den; // the text against the tie, both exact
  return cmp > 0n ? hi : cmp < 0n ? lo : f;
}

function nextToward(f, direction) {
  f32[0] = f;
  if (f === 0) {
    u32[0] = direction > 0 ? 1 : 0x80000001;
  } else if ((f > 0) === (direction > 0)) {
    u32[0] += 1;
  } else {
    u32[0] -= 1;
  }
  return f32[0];
}

function exactRational(m) {
  const digits = (m[2] || '') + (m[3] || '');
  const exponent = Number(m[4] || 0) - (m[3] || '').length;
  let num = BigInt(digits || '0');
  let den = 1n;
  if (exponent >= 0) num *= 10n ** BigInt(exponent);
  else den = 10n ** BigInt(-exponent);
  return [m[1] === '-' ? -num : num, den];
}

function exactOfDouble(d) {
  const view = new DataView(new ArrayBuffer(8));
  view.setFloat64(0, d);
  const bits = view.getBigUint64(0);
  const negative = bits >> 63n === 1n;
  const e = Number((bits >> 52n) & 0x7ffn);
  let mantissa = bits & ((1n << 52n) - 1n);
  let shift;
  if (e === 0) {
    shift = -1074;
  } else {
    mantissa |= 1n << 52n;
    shift = e - 1075;
  }
  let num = negative ? -mantissa : mantissa;
  let den = 1n;
  if (shift >= 0) num <<= BigInt(shift);
  else den <<= BigInt(-shift);
  return [num, den];
}

/** An IEEE-754 binary32 value, the host's Single. */
export class Single {
  constructor(value = 0) {
    let bits;
    if (value instanceof Single) {
      bits = value.bits;
    } else if (typeof value === 'string') {
      f32[0] = singleOfText(value);
      bits = u32[0];
    } else if (typeof value === 'number' || typeof value === 'bigint' || value instanceof Long) {
      f32[0] = Number(value);
      bits = u32[0];
    } else {
      // Number(null) is 0 and Number({}) NaN: neither is what was meant.
      throw new TypeError(`new Single: the value is a number, a decimal text or a Single, not ${describeValue(value)}`);
    }
    this.bits = bits;
    Object.freeze(this);
  }
  static fromBits(bits) {
    const s = Object.create(Single.prototype);
    s.bits = bits >>> 0;
    return Object.freeze(s);
  }
  valueOf() {
    u32[0] = this.bits;
    return f32[0];
  }
  toString() {
    return String(this.valueOf());
  }
  equals(other) {
    return other instanceof Single && other.bits === this.bits;
  }
}
Object.assign(Single.prototype, methods);

const CURRENCY_MIN = -(2n ** 63n);
const CURRENCY_MAX = 2n ** 63n - 1n;

/**
 * The host's Currency: a 64-bit count of ten-thousandths, kept as a bigint
 * (raw 15000n is 1.5).  From and to decimal text exactly.
 */
export class Currency {
  constructor(value = '0') {
    let raw;
    if (value instanceof Currency) {
      raw = value.raw;
    } else if (typeof value === 'string') {
      raw = rawOfText(value);
    } else if (typeof value === 'bigint') {
      raw = value * 10000n; // whole units
    } else {
      throw new TypeError(
        `new Currency: the value is a decimal text or a bigint of whole units (Currency.fromRaw for raw counts), not ${describeValue(value)}`,
      );
    }
    if (raw < CURRENCY_MIN || raw > CURRENCY_MAX) throw new RangeError(`a Currency runs from -922337203685477.5808 to 922337203685477.5807, not ${value}`);
    this.raw = raw;
    Object.freeze(this);
  }
  static fromRaw(raw) {
    if (typeof raw === 'number') {
      // A number above 2^53 is no longer the count it was written as.
      if (!Number.isSafeInteger(raw)) {
        throw new RangeError(`Currency.fromRaw: a raw count given as a number is a whole number of at most 2^53 in magnitude (pass a bigint for more), not ${raw}`);
      }
      raw = BigInt(raw);
    } else if (typeof raw !== 'bigint') {
      throw new TypeError(`Currency.fromRaw: the raw count is a bigint or a whole number, not ${describeValue(raw)}`);
    }
    const r = BigInt.asIntN(64, raw);
    if (r !== raw) throw new RangeError(`Currency.fromRaw: the raw count is a 64-bit signed integer, not ${raw}`);
    const c = Object.create(Currency.prototype);
    c.raw = r;
    return Object.freeze(c);
  }
  /** The exact decimal: "-1234.5", "0.0001", "7". */
  toString() {
    const negative = this.raw < 0n;
    const m = negative ? -this.raw : this.raw;
    const whole = m / 10000n;
    const fraction = (m % 10000n).toString().padStart(4, '0').replace(/0+$/, '');
    return (negative ? '-' : '') + whole.toString() + (fraction ? '.' + fraction : '');
  }
  toJSON() {
    return this.toString();
  }
  /** The Double the library converts it to: the raw count times 0.0001. */
  valueOf() {
    return Number(this.raw) * 0.0001;
  }
  equals(other) {
    return other instanceof Currency && other.raw === this.raw;
  }
}
Object.assign(Currency.prototype, methods);

function rawOfText(text) {
  const m = /^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$/.exec(text);
  if (!m || (m[2] === '' && (m[3] ?? '') === '')) throw new TypeError(`not a Currency amount: ${JSON.stringify(text)}`);
  const fraction = (m[3] ?? '').replace(/0+$/, '');
  if (fraction.length > 4) throw new RangeError(`a Currency has at most four decimals, not ${text.trim()}`);
  const magnitude = BigInt(m[2] || '0') * 10000n + BigInt(fraction.padEnd(4, '0'));
  return m[1] === '-' ? -magnitude : magnitude;
}
