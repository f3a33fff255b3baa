// The values exchange: how the package's values become operands of a slot
// call and how results come back.  Every call crosses through its
// runtime's exchange record in the wasm memory (offsets in layout.js); the
// functions below take that runtime's record, a plain
// { wasm, pointer, x8, x4 } (x8 and x4: the record's address in 8-byte and
// in 4-byte words; pointer 0 once the runtime is closed).

import {
  CURRENCY, DOUBLE, LONG, RESULT, RESULT_DATE, SINGLE, TEXT_ADDRESS, TEXT_LENGTH,
} from './layout.js';
import { runtimeError } from './errors.js';
import { describeValue } from './describe.js';
import { Currency, Long, Single } from './values.js';

// ---------------------------------------------------------------------------
// Values to operands
// ---------------------------------------------------------------------------

// Where a value came from, for the error of one a method does not take:
// `where` alone ("Runtime.round: digits"), or a method and its argument
// ("add", "a": "Runtime.add: a"), put together only for the error.
export const place = (where, arg) => (arg === undefined ? where : `Runtime.${where}: ${arg}`);

export function typeOf(value, where = 'numrt: a number', arg = undefined) {
  if (typeof value === 'number') return DOUBLE;
  if (value instanceof Long) return LONG;
  if (value instanceof Single) return SINGLE;
  if (value instanceof Currency) return CURRENCY;
  if (typeof value === 'boolean') return LONG; // the host's -1 and 0
  throw new TypeError(`${place(where, arg)} is a number, a boolean, Long, Single or Currency, not ${describeValue(value)}`);
}

const RESULT_NAMES = { long: LONG, single: SINGLE, double: DOUBLE, currency: CURRENCY };

// A result type given as Long, Single, Number, Currency or a name.
export function resultType(type, where = 'numrt: a result type', arg = undefined) {
  if (type === Long) return LONG;
  if (type === Single) return SINGLE;
  if (type === Number) return DOUBLE;
  if (type === Currency) return CURRENCY;
  if (typeof type === 'string' && Object.hasOwn(RESULT_NAMES, type.toLowerCase())) return RESULT_NAMES[type.toLowerCase()];
  throw new TypeError(`${place(where, arg)} is Long, Single, Number, Currency or one of their names, not ${describeValue(type)}`);
}

const ARRAY_TYPES = [
  [Float64Array, DOUBLE],
  [Float32Array, SINGLE],
  [Int32Array, LONG],
  [BigInt64Array, CURRENCY],
];
export const ARRAY_OF_TYPE = { [LONG]: Int32Array, [SINGLE]: Float32Array, [DOUBLE]: Float64Array, [CURRENCY]: BigInt64Array };

export function arrayType(value) {
  for (const [cls, type] of ARRAY_TYPES) if (value instanceof cls) return type;
  return -1;
}

export const isArray = (value) => ArrayBuffer.isView(value) && !(value instanceof DataView);

export const elementSize = (type) => (type === DOUBLE || type === CURRENCY ? 8 : 4);

// The parts of a date: a Date (read in UTC, whole seconds), or an object
// of parts (year, month 1-12, day, hour, minute, second) passed on as they
// are; null is the null date.
export function dateParts(value, where = 'numrt: a date') {
  if (value === null) return null;
  if (value instanceof Date) {
    const t = value.getTime();
    if (Number.isNaN(t)) throw new RangeError(`${where} is an invalid Date`);
    if (value.getUTCMilliseconds() !== 0) {
      throw new RangeError(`${where}: the host's dates carry whole seconds; this Date has milliseconds`);
    }
    return [value.getUTCFullYear(), value.getUTCMonth() + 1, value.getUTCDate(), value.getUTCHours(), value.getUTCMinutes(), value.getUTCSeconds()];
  }
  if (typeof value === 'object' && Number.isInteger(value.year)) {
    const p = [value.year, value.month ?? 1, value.day ?? 1, value.hour ?? 0, value.minute ?? 0, value.second ?? 0];
    if (!p.every((v) => Number.isInteger(v) && v >= -2147483648 && v <= 2147483647)) {
      throw new RangeError(`${where}: the parts of a date are 32-bit whole numbers`);
    }
    return p;
  }
  throw new TypeError(`${where} is a Date, an object of date parts or null, not ${describeValue(value)}`);
}

export const isDate = (value) => value === null || value instanceof Date || (typeof value === 'object' && value !== undefined && Number.isInteger(value?.year));

export function dateOfParts([year, month, day, hour, minute, second]) {
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  d.setUTCHours(hour, minute, second, 0);
  return d;
}

// A renderer flag: undefined or null the locale's default (-2), a boolean
// off or on, a number as it is.
export function flag(value, where = 'numrt: a renderer flag', arg = undefined) {
  if (value === undefined || value === null) return -2;
  if (typeof value === 'boolean') return value ? -1 : 0;
  if (Number.isInteger(value)) return value | 0;
  if (value instanceof Long) return value.value;
  throw new TypeError(`${place(where, arg)} is a boolean, a whole number or undefined, not ${describeValue(value)}`);
}

export function int32(value, what, arg = undefined) {
  if (value instanceof Long) return value.value;
  if (Number.isInteger(value) && value >= -2147483648 && value <= 2147483647) return value;
  throw new TypeError(`${place(what, arg)} is a 32-bit whole number, not ${describeValue(value)}`);
}

// ---------------------------------------------------------------------------
// Crossing the exchange record
// ---------------------------------------------------------------------------

export function put(x, i, value, type) {
  const w = x.wasm;
  w.fresh();
  switch (type) {
    case DOUBLE: w.heapF64[x.x8 + i] = value; return;
    case LONG:
      w.heapI32[x.x4 + 2 * i] = typeof value === 'boolean' ? (value ? -1 : 0) : value.value;
      return;
    case SINGLE: w.heapU32[x.x4 + 2 * i] = value.bits; return;
    case CURRENCY: w.heapI64[x.x8 + i] = value.raw; return;
    default: throw new TypeError('not a number');
  }
}

export function get(x, type) {
  const w = x.wasm;
  w.fresh();
  const r = RESULT / 8;
  switch (type) {
    case DOUBLE: return w.heapF64[x.x8 + r];
    case LONG: return new Long(w.heapI32[x.x4 + 2 * r]);
    case SINGLE: return Single.fromBits(w.heapU32[x.x4 + 2 * r]);
    case CURRENCY: return Currency.fromRaw(w.heapI64[x.x8 + r]);
    default: return undefined;
  }
}

export function resultWord(x) {
  const w = x.wasm;
  w.fresh();
  return w.heapI32[x.x4 + RESULT / 4];
}

// Throws the errors a call raised (`raised` of them), if any.
export function check(x, raised, index) {
  if (raised === 0) return;
  const w = x.wasm;
  const at = w.errorsAt(x.pointer) >> 2;
  w.fresh();
  throw runtimeError(Array.from(w.heapI32.subarray(at, at + raised)), index);
}

export function writeText(x, text, where = 'numrt: a text') {
  if (typeof text !== 'string') throw new TypeError(`${where} is a string, not ${describeValue(text)}`);
  const w = x.wasm;
  const at = w.textInput(x.pointer, text.length) >> 1;
  w.fresh();
  const u16 = w.heapU16;
  for (let i = 0; i < text.length; i++) u16[at + i] = text.charCodeAt(i);
  return text.length;
}

export function handedText(x) {
  const w = x.wasm;
  w.fresh();
  const at = w.heapU32[x.x4 + TEXT_ADDRESS / 4] >> 1;
  const n = w.heapU32[x.x4 + TEXT_LENGTH / 4];
  const u16 = w.heapU16;
  if (n <= 64) {
    // The short texts of renderings: codes gathered into an array first,
    // which V8 turns into a string faster than from a typed array.
    const codes = new Array(n);
    for (let i = 0; i < n; i++) codes[i] = u16[at + i];
    return String.fromCharCode(...codes);
  }
  let s = '';
  for (let i = 0; i < n; i += 4096) s += String.fromCharCode.apply(null, u16.subarray(at + i, at + Math.min(n, i + 4096)));
  return s;
}

export function putDate(x, offset, value, where) {
  const parts = dateParts(value, where);
  const w = x.wasm;
  w.fresh();
  const at = x.x4 + offset / 4;
  w.heapI32[at] = parts === null ? 0 : 1;
  for (let i = 0; i < 6; i++) w.heapI32[at + 1 + i] = parts === null ? 0 : parts[i];
}

export function resultDate(x) {
  const w = x.wasm;
  w.fresh();
  const at = x.x4 + RESULT_DATE / 4;
  if (w.heapI32[at] === 0) return null;
  return dateOfParts(Array.from(w.heapI32.subarray(at + 1, at + 7)));
}
