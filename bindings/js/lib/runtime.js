// numrt.Runtime: one library instance and every operation of its table by
// a name.  Each method is one call into the wasm host (src/numrt_js.cpp),
// which makes the slot call with the operand types and the wanted result
// type in the TypeWord; the operands and the result cross through the
// runtime's exchange record in the wasm memory, never one JavaScript call
// per element for the typed arrays.

import {
  BOOLEAN, COLUMN, CURRENCY, DATE, DOUBLE, KIND, KINDS, LEFT_DATE, LONG, MASKS, RAISED, RESULT,
  RESULT_DATE, RIGHT_DATE, SINGLE, SLOT_NAMES, TEXT_ADDRESS, TEXT_LENGTH, typeWord, workingType,
} from './layout.js';
import { ExpressionError, runtimeError, setDescriptions } from './errors.js';
import { Currency, Long, Single } from './values.js';

// ---------------------------------------------------------------------------
// The wasm module, shared by the runtimes of one loader
// ---------------------------------------------------------------------------

class Wasm {
  constructor(module) {
    this.module = module;
    // The wasm's own exports, called directly: the generated loader's
    // wrappers (Module._name) add an apply() to every call, and an optimized
    // build gives the exports short names that only the wrappers know.
    const exports = module.asm ?? {};
    const fn = (name) => {
      const wrapper = module['_' + name];
      const short = /\["asm"\]\["([^"]+)"\]/.exec(String(wrapper))?.[1];
      const f = exports[name] ?? (short !== undefined ? exports[short] : undefined) ?? wrapper;
      if (typeof f !== 'function') throw new Error(`numrt: the wasm module has no ${name}`);
      return f;
    };
    this.create = fn('numrt_js_create');
    this.destroy = fn('numrt_js_destroy');
    this.exchange = fn('numrt_js_exchange');
    this.errorsAt = fn('numrt_js_errors');
    this.errorCount = fn('numrt_js_error_count');
    this.textInput = fn('numrt_js_text_input');
    this.flows = fn('numrt_js_flows');
    this.arena = fn('numrt_js_arena');
    this.setLocale = fn('numrt_js_set_locale');
    this.getLocale = fn('numrt_js_get_locale');
    this.line = fn('numrt_js_line');
    this.binary = fn('numrt_js_binary');
    this.doubles = fn('numrt_js_doubles');
    this.compare = fn('numrt_js_compare');
    this.unary = fn('numrt_js_unary');
    this.round = fn('numrt_js_round');
    this.numberToText = fn('numrt_js_number_to_text');
    this.render = fn('numrt_js_render');
    this.textToNumber = fn('numrt_js_text_to_number');
    this.textIsNumber = fn('numrt_js_text_is_number');
    this.numberToBoolean = fn('numrt_js_number_to_boolean');
    this.booleanToNumber = fn('numrt_js_boolean_to_number');
    this.dateToNumber = fn('numrt_js_date_to_number');
    this.numberToDate = fn('numrt_js_number_to_date');
    this.addToDate = fn('numrt_js_add_to_date');
    this.subtractFromDate = fn('numrt_js_subtract_from_date');
    this.random = fn('numrt_js_random');
    this.finance = fn('numrt_js_finance');
    this.isDigitOfBase = fn('numrt_js_is_digit_of_base');
    this.evaluate = fn('numrt_js_eval');
    this.binaryArray = fn('numrt_js_binary_array');
    this.compareArray = fn('numrt_js_compare_array');
    this.unaryArray = fn('numrt_js_unary_array');
    this.roundArray = fn('numrt_js_round_array');
    this.benchBinaryLoop = fn('numrt_js_bench_binary_loop');
    this.liveHostObjects = fn('numrt_js_live_host_objects');
    this.hostFaults = fn('numrt_js_host_faults');
    this.hostFailure = fn('numrt_js_host_failure');
    this.heapInUse = fn('numrt_js_heap_in_use');
    this.refresh();

    const slots = this.u32(fn('numrt_js_slots')(), SLOT_NAMES.length + 1);
    if (slots[SLOT_NAMES.length] !== 0xffffffff) throw new Error('numrt: the wasm module lists other slots');
    this.slots = Object.fromEntries(SLOT_NAMES.map((name, i) => [name, slots[i]]));
    const masks = this.u32(fn('numrt_js_promotion_masks')(), MASKS.length);
    this.masks = Object.fromEntries(MASKS.map((name, i) => [name, masks[i]]));
    const describeNumber = fn('numrt_js_error_description');
    const numbers = [];
    for (let p = fn('numrt_js_error_numbers')(); this.i32()[p >> 2] !== 0; p += 4) numbers.push(this.i32()[p >> 2]);
    setDescriptions(numbers.map((n) => [n, this.cString(describeNumber(n))]));
    this.errorNumbers = Object.freeze(numbers);
  }

  // Views of the wasm memory, made again when the memory has grown (the
  // old buffer is then detached and its views are empty).
  refresh() {
    const buffer = this.module.HEAPU8.buffer;
    this.buffer = buffer;
    this.heapU8 = new Uint8Array(buffer);
    this.heapU16 = new Uint16Array(buffer);
    this.heapI32 = new Int32Array(buffer);
    this.heapU32 = new Uint32Array(buffer);
    this.heapF32 = new Float32Array(buffer);
    this.heapF64 = new Float64Array(buffer);
    this.heapI64 = new BigInt64Array(buffer);
  }
  fresh() {
    if (this.heapU8.length === 0) this.refresh();
  }
  i32() {
    this.fresh();
    return this.heapI32;
  }
  u32(address, n) {
    this.fresh();
    return this.heapU32.slice(address >> 2, (address >> 2) + n);
  }
  cString(address) {
    this.fresh();
    let end = address;
    while (this.heapU8[end] !== 0) end++;
    return new TextDecoder().decode(this.heapU8.subarray(address, end));
  }
}

// Instantiates the generated module with the wasm that `instantiate`
// (imports => {instance, module}) gives: the loaders fetch or read it.
export async function loadWasm(factory, instantiate) {
  let failed;
  const failure = new Promise((resolve, reject) => { failed = reject; });
  const module = await Promise.race([
    factory({
      instantiateWasm(imports, receive) {
        instantiate(imports).then((r) => receive(r.instance, r.module), failed);
        return {};
      },
    }),
    failure,
  ]);
  return new Wasm(module);
}

// ---------------------------------------------------------------------------
// Values to operands
// ---------------------------------------------------------------------------

function typeOf(value) {
  if (typeof value === 'number') return DOUBLE;
  if (value instanceof Long) return LONG;
  if (value instanceof Single) return SINGLE;
  if (value instanceof Currency) return CURRENCY;
  if (typeof value === 'boolean') return LONG; // the host's -1 and 0
  throw new TypeError(`numrt takes a number, a boolean, Long, Single or Currency here, not ${describeValue(value)}`);
}

function describeValue(value) {
  if (value === null) return 'null';
  if (typeof value === 'object') return value.constructor?.name ?? 'an object';
  return typeof value;
}

const RESULT_NAMES = { long: LONG, single: SINGLE, double: DOUBLE, currency: CURRENCY };

// A result type given as Long, Single, Number, Currency or a name.
function resultType(type) {
  if (type === Long) return LONG;
  if (type === Single) return SINGLE;
  if (type === Number) return DOUBLE;
  if (type === Currency) return CURRENCY;
  if (typeof type === 'string' && Object.hasOwn(RESULT_NAMES, type.toLowerCase())) return RESULT_NAMES[type.toLowerCase()];
  throw new TypeError(`a result type is Long, Single, Number, Currency or one of their names, not ${String(type)}`);
}

const ARRAY_TYPES = [
  [Float64Array, DOUBLE],
  [Float32Array, SINGLE],
  [Int32Array, LONG],
  [BigInt64Array, CURRENCY],
];
const ARRAY_OF_TYPE = { [LONG]: Int32Array, [SINGLE]: Float32Array, [DOUBLE]: Float64Array, [CURRENCY]: BigInt64Array };

function arrayType(value) {
  for (const [cls, type] of ARRAY_TYPES) if (value instanceof cls) return type;
  return -1;
}

const isArray = (value) => ArrayBuffer.isView(value) && !(value instanceof DataView);

const elementSize = (type) => (type === DOUBLE || type === CURRENCY ? 8 : 4);

// The parts of a date: a Date (read in UTC, whole seconds), or an object
// of parts (year, month 1-12, day, hour, minute, second) passed on as they
// are; null is the null date.
function dateParts(value) {
  if (value === null) return null;
  if (value instanceof Date) {
    const t = value.getTime();
    if (Number.isNaN(t)) throw new RangeError('an invalid Date is no date');
    if (value.getUTCMilliseconds() !== 0) {
      throw new RangeError("the host's dates carry whole seconds; this Date has milliseconds");
    }
    return [value.getUTCFullYear(), value.getUTCMonth() + 1, value.getUTCDate(), value.getUTCHours(), value.getUTCMinutes(), value.getUTCSeconds()];
  }
  if (typeof value === 'object' && Number.isInteger(value.year)) {
    const p = [value.year, value.month ?? 1, value.day ?? 1, value.hour ?? 0, value.minute ?? 0, value.second ?? 0];
    if (!p.every((v) => Number.isInteger(v) && v >= -2147483648 && v <= 2147483647)) {
      throw new RangeError('the parts of a date are 32-bit whole numbers');
    }
    return p;
  }
  throw new TypeError(`numrt takes a Date, an object of date parts or null here, not ${describeValue(value)}`);
}

const isDate = (value) => value === null || value instanceof Date || (typeof value === 'object' && value !== undefined && Number.isInteger(value?.year));

function dateOfParts([year, month, day, hour, minute, second]) {
  const d = new Date(0);
  d.setUTCFullYear(year, month - 1, day);
  d.setUTCHours(hour, minute, second, 0);
  return d;
}

// A renderer flag: undefined or null the locale's default (-2), a boolean
// off or on, a number as it is.
function flag(value) {
  if (value === undefined || value === null) return -2;
  if (typeof value === 'boolean') return value ? -1 : 0;
  if (Number.isInteger(value)) return value | 0;
  if (value instanceof Long) return value.value;
  throw new TypeError(`a renderer flag is a boolean, a whole number or undefined, not ${describeValue(value)}`);
}

function int32(value, what) {
  if (value instanceof Long) return value.value;
  if (Number.isInteger(value) && value >= -2147483648 && value <= 2147483647) return value;
  throw new TypeError(`${what} is a 32-bit whole number, not ${String(value)}`);
}

// ---------------------------------------------------------------------------
// The runtime
// ---------------------------------------------------------------------------

// Elements per wasm loop of the typed arrays (32 KiB of Doubles).
const CHUNK = 4096;

const registry = new FinalizationRegistry(({ wasm, pointer }) => wasm.destroy(pointer));

const BINARY_MASK = { add: 'addSubtract', subtract: 'addSubtract', multiply: 'multiply', divide: 'divide', intDivide: 'intDivide', modulo: 'intDivide', power: 'power' };

export class Runtime {
  #wasm;
  #pointer;
  #x8; // the exchange record's address in 8-byte words
  #x4; // and in 4-byte words
  #token;
  #slots;

  /** @internal Use Runtime.create(). */
  constructor(wasm, pointer) {
    this.#wasm = wasm;
    this.#pointer = pointer;
    const x = wasm.exchange(pointer);
    this.#x8 = x / 8;
    this.#x4 = x / 4;
    this.#slots = wasm.slots;
    this.#token = {};
    registry.register(this, { wasm, pointer }, this.#token);
  }

  /** @internal The loaders (node.js, browser.js) call this with their module. */
  static async createWith(loadModule, options = {}) {
    const wasm = await loadModule();
    const pointer = wasm.create();
    if (pointer === 0) throw new Error('numrt: the library could not create an instance');
    const rt = new this(wasm, pointer);
    for (const key of ['decimal', 'grouping', 'currencySymbol', 'currencyDigits']) {
      if (options[key] !== undefined) rt[key] = options[key];
    }
    if (options.seed !== undefined) rt.seedRandom(options.seed);
    return rt;
  }

  /** Destroys the instance (slot 0); later calls throw. Closing twice is harmless. */
  close() {
    if (this.#pointer === 0) return;
    registry.unregister(this.#token);
    this.#wasm.destroy(this.#pointer);
    this.#pointer = 0;
  }

  get closed() {
    return this.#pointer === 0;
  }

  #p() {
    if (this.#pointer === 0) throw new TypeError('this numrt Runtime is closed');
    return this.#pointer;
  }

  // -- the locale the host reports (undefined: it reports nothing) --------

  get decimal() { return this.#getText(0); }
  set decimal(v) { this.#setText(0, 'decimal', v); }
  get grouping() { return this.#getText(1); }
  set grouping(v) { this.#setText(1, 'grouping', v); }
  get currencySymbol() { return this.#getText(2); }
  set currencySymbol(v) { this.#setText(2, 'currencySymbol', v); }
  get currencyDigits() {
    if (this.#wasm.getLocale(this.#p(), 3) === 0) return undefined;
    return this.#resultWord();
  }
  set currencyDigits(v) {
    const p = this.#p();
    if (v === undefined || v === null) {
      this.#wasm.setLocale(p, 3, 0, 0);
      return;
    }
    this.#wasm.setLocale(p, 3, 1, int32(v, 'currencyDigits'));
  }

  #getText(which) {
    if (this.#wasm.getLocale(this.#p(), which) === 0) return undefined;
    return this.#handedText();
  }

  #setText(which, key, v) {
    const p = this.#p();
    if (v === undefined || v === null) {
      this.#wasm.setLocale(p, which, 0, 0);
      return;
    }
    if (typeof v !== 'string') throw new TypeError(`${key} is a string or undefined`);
    this.#writeText(v);
    this.#wasm.setLocale(p, which, 1, v.length);
  }

  // -- crossing the exchange record ---------------------------------------

  #put(i, value, type) {
    const w = this.#wasm;
    w.fresh();
    switch (type) {
      case DOUBLE: w.heapF64[this.#x8 + i] = value; return;
      case LONG:
        w.heapI32[this.#x4 + 2 * i] = typeof value === 'boolean' ? (value ? -1 : 0) : value.value;
        return;
      case SINGLE: w.heapU32[this.#x4 + 2 * i] = value.bits; return;
      case CURRENCY: w.heapI64[this.#x8 + i] = value.raw; return;
      default: throw new TypeError('not a number');
    }
  }

  #get(type) {
    const w = this.#wasm;
    w.fresh();
    const r = RESULT / 8;
    switch (type) {
      case DOUBLE: return w.heapF64[this.#x8 + r];
      case LONG: return new Long(w.heapI32[this.#x4 + 2 * r]);
      case SINGLE: return Single.fromBits(w.heapU32[this.#x4 + 2 * r]);
      case CURRENCY: return Currency.fromRaw(w.heapI64[this.#x8 + r]);
      default: return undefined;
    }
  }

  #resultWord() {
    const w = this.#wasm;
    w.fresh();
    return w.heapI32[this.#x4 + RESULT / 4];
  }

  #check(raised, index) {
    if (raised === 0) return;
    const w = this.#wasm;
    const at = w.errorsAt(this.#pointer) >> 2;
    w.fresh();
    throw runtimeError(Array.from(w.heapI32.subarray(at, at + raised)), index);
  }

  #writeText(text) {
    if (typeof text !== 'string') throw new TypeError(`numrt takes a string here, not ${describeValue(text)}`);
    const w = this.#wasm;
    const at = w.textInput(this.#pointer, text.length) >> 1;
    w.fresh();
    const u16 = w.heapU16;
    for (let i = 0; i < text.length; i++) u16[at + i] = text.charCodeAt(i);
    return text.length;
  }

  #handedText() {
    const w = this.#wasm;
    w.fresh();
    const at = w.heapU32[this.#x4 + TEXT_ADDRESS / 4] >> 1;
    const n = w.heapU32[this.#x4 + TEXT_LENGTH / 4];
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

  #putDate(offset, value) {
    const parts = dateParts(value);
    const w = this.#wasm;
    w.fresh();
    const at = this.#x4 + offset / 4;
    w.heapI32[at] = parts === null ? 0 : 1;
    for (let i = 0; i < 6; i++) w.heapI32[at + 1 + i] = parts === null ? 0 : parts[i];
  }

  #resultDate() {
    const w = this.#wasm;
    w.fresh();
    const at = this.#x4 + RESULT_DATE / 4;
    if (w.heapI32[at] === 0) return null;
    return dateOfParts(Array.from(w.heapI32.subarray(at + 1, at + 7)));
  }

  // -- the slot families --------------------------------------------------

  // The common case, Double with Double for a Double (the working type of
  // add, subtract, multiply, divide and power), without the general path's
  // type dispatch.
  #doubles(slot, a, b) {
    const w = this.#wasm;
    if (this.#pointer === 0) this.#p();
    const r = w.doubles(this.#pointer, slot, a, b);
    let i32 = w.heapI32;
    if (i32.length === 0) {
      w.refresh();
      i32 = w.heapI32;
    }
    const raised = i32[this.#x4 + RAISED / 4];
    if (raised !== 0) this.#check(raised);
    return r;
  }

  #binary(name, a, b, result) {
    const p = this.#p();
    if (isArray(a) || isArray(b)) return this.#binaryArray(name, a, b, result);
    const lt = typeOf(a);
    const rt = typeOf(b);
    const type = result === undefined ? workingType(this.#wasm.masks[BINARY_MASK[name]], lt, rt) : resultType(result);
    this.#put(0, a, lt);
    this.#put(1, b, rt);
    this.#check(this.#wasm.binary(p, this.#wasm.slots[name], typeWord(lt, rt, type)));
    return this.#get(type);
  }

  #compare(name, a, b) {
    const p = this.#p();
    if (isArray(a) || isArray(b)) return this.#compareArray(name, a, b);
    const lt = typeOf(a);
    const rt = typeOf(b);
    this.#put(0, a, lt);
    this.#put(1, b, rt);
    // The comparisons do not read the result field; a host names Boolean.
    this.#check(this.#wasm.compare(p, this.#wasm.slots[name], typeWord(lt, rt, BOOLEAN)));
    return this.#resultWord() !== 0;
  }

  #unary(name, x, type, result) {
    const p = this.#p();
    this.#put(0, x, type);
    this.#check(this.#wasm.unary(p, this.#wasm.slots[name], typeWord(type, 0, result)));
    return this.#get(result);
  }

  // -- typed arrays -------------------------------------------------------

  // Runs one wasm loop per chunk of elements: the chunk's operands are
  // copied into the runtime's arena (a scalar operand once, as one value for
  // every element: stride 0), the loop makes the slot calls, and the
  // results are copied out.  Chunks small enough for the processor's cache
  // keep the copies cheap and the arena small whatever the arrays' length.
  #arrayCall(operands, resultType, resultSize, call) {
    const n = operands.reduce((len, o) => (o.array ? (len < 0 ? o.value.length : len) : len), -1);
    for (const o of operands) {
      if (o.array && o.value.length !== n) throw new RangeError(`the arrays differ in length: ${n} and ${o.value.length}`);
    }
    const chunk = Math.min(n, CHUNK);
    const round8 = (v) => (v + 7) & ~7;
    const sizes = operands.map((o) => (o.array ? chunk : 1) * elementSize(o.type));
    const total = sizes.reduce((sum, v) => sum + round8(v), 0) + round8(chunk * resultSize);
    const w = this.#wasm;
    const base = w.arena(this.#pointer, total);
    w.fresh();
    let at = base;
    const addresses = operands.map((o, i) => {
      const address = at;
      if (!o.array) {
        this.#put(0, o.value, o.type);
        w.heapU8.copyWithin(address, this.#x8 * 8, this.#x8 * 8 + elementSize(o.type));
      }
      at += round8(sizes[i]);
      return address;
    });
    const outAddress = at;
    const Result = resultType === BOOLEAN ? Uint8Array : ARRAY_OF_TYPE[resultType];
    const result = new Result(n);
    for (let start = 0; start < n; start += chunk) {
      const m = Math.min(chunk, n - start);
      w.fresh();
      operands.forEach((o, i) => {
        if (!o.array) return;
        const size = elementSize(o.type);
        w.heapU8.set(new Uint8Array(o.value.buffer, o.value.byteOffset + start * size, m * size), addresses[i]);
      });
      const index = call(addresses, outAddress, m);
      // A loop stops at the first element whose call raised an error; the
      // host's list then holds that element's errors.
      if (index >= 0) this.#check(w.errorCount(this.#pointer), start + index);
      w.fresh();
      result.set(new Result(w.buffer, outAddress, m), start);
    }
    return result;
  }

  #operand(value) {
    if (isArray(value)) {
      const type = arrayType(value);
      if (type < 0) throw new TypeError('numrt takes Float64Array, Float32Array, Int32Array or BigInt64Array (Currency raw counts)');
      return { array: true, value, type };
    }
    return { array: false, value, type: typeOf(value) };
  }

  #binaryArray(name, a, b, result) {
    const l = this.#operand(a);
    const r = this.#operand(b);
    const type = result === undefined ? workingType(this.#wasm.masks[BINARY_MASK[name]], l.type, r.type) : resultType(result);
    const tw = typeWord(l.type, r.type, type);
    return this.#arrayCall([l, r], type, elementSize(type), ([pa, pb], out, n) =>
      this.#wasm.binaryArray(this.#pointer, this.#wasm.slots[name], tw, pa, l.array ? 1 : 0, pb, r.array ? 1 : 0, out, n));
  }

  #compareArray(name, a, b) {
    const l = this.#operand(a);
    const r = this.#operand(b);
    const tw = typeWord(l.type, r.type, BOOLEAN);
    return this.#arrayCall([l, r], BOOLEAN, 1, ([pa, pb], out, n) =>
      this.#wasm.compareArray(this.#pointer, this.#wasm.slots[name], tw, pa, l.array ? 1 : 0, pb, r.array ? 1 : 0, out, n));
  }

  #unaryArray(name, x, ownType, result) {
    let o = this.#operand(x);
    if (ownType && o.type === LONG) o = { array: true, value: Float64Array.from(o.value), type: DOUBLE };
    const type = result === undefined ? (ownType ? o.type : name === 'sign' ? LONG : DOUBLE) : resultType(result);
    const tw = typeWord(o.type, 0, type);
    return this.#arrayCall([o], type, elementSize(type), ([px], out, n) =>
      this.#wasm.unaryArray(this.#pointer, this.#wasm.slots[name], tw, px, out, n));
  }

  // -- operators and comparisons (slots 1-20) ------------------------------

  /** a + b (slots 1, 2); result: the wanted type, by default the working type of the promotion. */
  add(a, b, result) {
    if (typeof a === 'number' && typeof b === 'number' && result === undefined) return this.#doubles(this.#slots.add, a, b);
    return this.#binary('add', a, b, result);
  }
  subtract(a, b, result) {
    if (typeof a === 'number' && typeof b === 'number' && result === undefined) return this.#doubles(this.#slots.subtract, a, b);
    return this.#binary('subtract', a, b, result);
  }
  multiply(a, b, result) {
    if (typeof a === 'number' && typeof b === 'number' && result === undefined) return this.#doubles(this.#slots.multiply, a, b);
    return this.#binary('multiply', a, b, result);
  }
  divide(a, b, result) {
    if (typeof a === 'number' && typeof b === 'number' && result === undefined) return this.#doubles(this.#slots.divide, a, b);
    return this.#binary('divide', a, b, result);
  }
  /** The host's integer division (operands rounded half to even, then truncated). */
  intDivide(a, b, result) { return this.#binary('intDivide', a, b, result); }
  /** The host's a mod b: the remainder with the sign of a. */
  modulo(a, b, result) { return this.#binary('modulo', a, b, result); }
  power(a, b, result) {
    if (typeof a === 'number' && typeof b === 'number' && result === undefined) return this.#doubles(this.#slots.power, a, b);
    return this.#binary('power', a, b, result);
  }

  equal(a, b) { return this.#compare('equal', a, b); }
  notEqual(a, b) { return this.#compare('notEqual', a, b); }
  lessThan(a, b) { return this.#compare('lessThan', a, b); }
  lessOrEqual(a, b) { return this.#compare('lessOrEqual', a, b); }
  greaterThan(a, b) { return this.#compare('greaterThan', a, b); }
  greaterOrEqual(a, b) { return this.#compare('greaterOrEqual', a, b); }

  // -- conversions, rounding and the unary functions -----------------------

  /** x as the type `to` (slots 21, 22). */
  convert(x, to) {
    const type = resultType(to);
    if (isArray(x)) return this.#unaryArray('convert', x, false, to);
    const t = typeOf(x);
    if (t === type && typeof x !== 'boolean') return x;
    return this.#unary('convert', x, t, type);
  }

  /** x rounded half to even at `digits` decimals (slots 58, 59); result by default x's type. */
  round(x, digits = 0, result) {
    const p = this.#p();
    const d = int32(digits, 'digits');
    if (isArray(x)) {
      let o = this.#operand(x);
      const type = result === undefined ? o.type : resultType(result);
      if (o.type === LONG && type !== LONG) o = { array: true, value: Float64Array.from(o.value), type: DOUBLE };
      const tw = typeWord(o.type, 0, type);
      return this.#arrayCall([o], type, elementSize(type), ([px], out, n) => this.#wasm.roundArray(p, d, tw, px, out, n));
    }
    let t = typeOf(x);
    const type = result === undefined ? t : resultType(result);
    if (t === LONG && type !== LONG) {
      x = this.convert(x, Number);
      t = DOUBLE;
    }
    this.#put(0, x, t);
    this.#check(this.#wasm.round(p, d, typeWord(t, 0, type)));
    return this.#get(type);
  }

  #math(name, x, result) {
    if (isArray(x)) return this.#unaryArray(name, x, false, result);
    return this.#unary(name, x, typeOf(x), result === undefined ? DOUBLE : resultType(result));
  }

  /** Sine (slots 37, 38); result by default Double. */
  sin(x, result) { return this.#math('sin', x, result); }
  /** Cosine (slots 39, 40). */
  cos(x, result) { return this.#math('cos', x, result); }
  /** Tangent (slots 41, 42). */
  tan(x, result) { return this.#math('tan', x, result); }
  /** Arctangent (slots 43, 44). */
  atan(x, result) { return this.#math('atan', x, result); }
  /** Natural logarithm (slots 45, 46). */
  log(x, result) { return this.#math('log', x, result); }
  /** Exponential (slots 47, 48). */
  exp(x, result) { return this.#math('exp', x, result); }
  /** Square root (slots 49, 50). */
  sqrt(x, result) { return this.#math('sqrt', x, result); }

  // Computed in x's own type (a Long through its Double); result by default that.
  #ownType(name, x, result) {
    if (isArray(x)) return this.#unaryArray(name, x, true, result);
    let t = typeOf(x);
    if (t === LONG) {
      x = this.convert(x, Number);
      t = DOUBLE;
    }
    return this.#unary(name, x, t, result === undefined ? t : resultType(result));
  }

  /** Absolute value (slots 31, 32). */
  abs(x, result) { return this.#ownType('abs', x, result); }
  /** -x (slots 33, 34). */
  negate(x, result) { return this.#ownType('negate', x, result); }
  /** The greatest whole number not above x (slots 56, 57). */
  floor(x, result) { return this.#ownType('floor', x, result); }
  /** x without its fraction (slots 54, 55). */
  truncate(x, result) { return this.#ownType('truncate', x, result); }

  /** -1, 0 or 1 (slots 35, 36); result by default Long. */
  sign(x, result) {
    if (isArray(x)) return this.#unaryArray('sign', x, false, result);
    const t = typeOf(x);
    return this.#unary('sign', x, t, result === undefined ? LONG : resultType(result));
  }

  /** The host's text of a number or boolean (slot 25); padded: a blank before non-negative values. */
  toText(x, padded = false) {
    const p = this.#p();
    let t;
    if (typeof x === 'boolean') {
      t = BOOLEAN;
      const w = this.#wasm;
      w.fresh();
      w.heapI32[this.#x4] = x ? -1 : 0;
    } else {
      t = typeOf(x);
      // The library renders no Long: the host passes its Double.
      if (t === LONG) {
        x = this.convert(x, Number);
        t = DOUBLE;
      }
      this.#put(0, x, t);
    }
    this.#check(this.#wasm.numberToText(p, typeWord(t, 0, padded ? 1 : 0)));
    return this.#handedText();
  }

  #render(name, x, digits, leadingZero, parentheses, grouping) {
    const p = this.#p();
    const t = typeOf(x);
    this.#put(0, x, t);
    const slot = this.#wasm.slots[name];
    // The renderers do not read the result field.
    this.#check(this.#wasm.render(p, slot, int32(digits, 'digits'), flag(leadingZero), flag(parentheses), flag(grouping), typeWord(t, 0, 0)));
    return this.#handedText();
  }

  /** x with the locale's separators (slot 63); digits -1: the locale's; flags undefined: the locale's default. */
  renderNumber(x, digits = -1, leadingZero, parentheses, grouping) { return this.#render('renderNumber', x, digits, leadingZero, parentheses, grouping); }
  /** x as a currency amount of the locale (slot 60). */
  renderCurrency(x, digits = -1, leadingZero, parentheses, grouping) { return this.#render('renderCurrency', x, digits, leadingZero, parentheses, grouping); }
  /** x as a percentage (slot 61). */
  renderPercent(x, digits = -1, leadingZero, parentheses, grouping) { return this.#render('renderPercent', x, digits, leadingZero, parentheses, grouping); }

  /** The number a text stands for, with the locale's separators (slots 23, 24); result by default Double. */
  parse(text, result) {
    const p = this.#p();
    const type = result === undefined ? DOUBLE : resultType(result);
    const n = this.#writeText(text);
    this.#check(this.#wasm.textToNumber(p, n, typeWord(0, 0, type)));
    return this.#get(type);
  }

  /** Whether parse would read the text (slot 64). */
  textIsNumber(text) {
    const p = this.#p();
    const n = this.#writeText(text);
    this.#check(this.#wasm.textIsNumber(p, n));
    return this.#resultWord() !== 0;
  }

  /** The truth value of a number (slot 62). */
  toBool(x) {
    const p = this.#p();
    const t = typeOf(x);
    this.#put(0, x, t);
    this.#check(this.#wasm.numberToBoolean(p, typeWord(t, 0, BOOLEAN)));
    return this.#resultWord() !== 0;
  }

  /** The number of a truth value, -1 or 0 (slots 26, 27); result Single, Double (default) or Currency. */
  fromBool(b, result) {
    const p = this.#p();
    const type = result === undefined ? DOUBLE : resultType(result);
    if (type === LONG) throw new TypeError('fromBool gives Single, Double or Currency');
    const word = typeof b === 'boolean' ? (b ? -1 : 0) : int32(b, 'a truth value');
    const w = this.#wasm;
    w.fresh();
    w.heapI32[this.#x4] = word;
    this.#check(w.booleanToNumber(p, type));
    return this.#get(type);
  }

  /** The date serial of a date: days since 1899-12-30, the time as a fraction (slots 28, 29). */
  dateToNumber(date, result) {
    const p = this.#p();
    const type = result === undefined ? DOUBLE : resultType(result);
    this.#putDate(LEFT_DATE, date);
    this.#check(this.#wasm.dateToNumber(p, type));
    return this.#get(type);
  }

  /** The date of a date serial (slot 30), as a Date in UTC; null for the null date. */
  numberToDate(x) {
    const p = this.#p();
    const t = typeOf(x);
    this.#put(0, x, t);
    this.#check(this.#wasm.numberToDate(p, t));
    return this.#resultDate();
  }

  /** A date plus a number of days, either way round (slot 65). */
  addToDate(a, b) {
    const p = this.#p();
    const side = (value, i, offset) => {
      if (isDate(value)) {
        this.#putDate(offset, value);
        return DATE;
      }
      const t = typeOf(value);
      this.#put(i, value, t);
      return t;
    };
    const lt = side(a, 0, LEFT_DATE);
    const rt = side(b, 1, RIGHT_DATE);
    this.#check(this.#wasm.addToDate(p, typeWord(lt, rt, DATE)));
    return this.#resultDate();
  }

  /** date minus a number of days (a Date), or minus a date (the days between, a number) (slot 66). */
  subtractFromDate(date, x) {
    const p = this.#p();
    this.#putDate(LEFT_DATE, date);
    if (isDate(x)) {
      this.#putDate(RIGHT_DATE, x);
      this.#check(this.#wasm.subtractFromDate(p, typeWord(DATE, DATE, DOUBLE)));
      return this.#get(DOUBLE);
    }
    const t = typeOf(x);
    this.#put(1, x, t);
    this.#check(this.#wasm.subtractFromDate(p, typeWord(DATE, t, DATE)));
    return this.#resultDate();
  }

  // -- the random generator (slots 51-53) ----------------------------------

  /** The next number of the instance's generator, a Single in [0, 1) (slot 51). */
  nextRandom() {
    this.#check(this.#wasm.random(this.#p(), 0));
    return this.#get(SINGLE);
  }

  /** Seeds the generator from the tick count and returns the tick (slot 52). */
  seedRandomFromClock() {
    this.#check(this.#wasm.random(this.#p(), 1));
    return this.#resultWord() >>> 0;
  }

  /** Seeds the generator (slot 53); a seed other than a Long goes through the conversion to Long. */
  seedRandom(seed) {
    const p = this.#p();
    const t = typeOf(seed);
    const s = t === LONG ? seed : this.convert(seed, Long);
    this.#put(0, s, LONG);
    this.#check(this.#wasm.random(p, 2));
  }

  // -- the financial functions (slots 67-79): numbers as the Doubles they take

  #double(v) {
    if (typeof v === 'number') return v;
    return this.convert(v, Number);
  }

  #finance(name, doubles, type = 0) {
    const p = this.#p();
    const values = doubles.map((v) => this.#double(v));
    const w = this.#wasm;
    w.fresh();
    values.forEach((v, i) => { w.heapF64[this.#x8 + i] = v; });
    this.#check(w.finance(p, w.slots[name], int32(type, 'type')));
    return this.#get(DOUBLE);
  }

  #flows(values) {
    const list = values instanceof Float64Array ? values : Array.from(values, (v) => this.#double(v));
    const w = this.#wasm;
    const at = w.flows(this.#p(), list.length) >> 3;
    w.fresh();
    w.heapF64.set(list, at);
  }

  /** Future value of an annuity (slot 68). */
  fv(rate, nper, pmt, pv = 0, type = 0) { return this.#finance('fv', [rate, nper, pmt, pv], type); }
  /** Present value of an annuity (slot 76). */
  pv(rate, nper, pmt, fv = 0, type = 0) { return this.#finance('pv', [rate, nper, pmt, fv], type); }
  /** Payment per period (slot 74). */
  pmt(rate, nper, pv, fv = 0, type = 0) { return this.#finance('pmt', [rate, nper, pv, fv], type); }
  /** Number of periods (slot 72). */
  nper(rate, pmt, pv, fv = 0, type = 0) { return this.#finance('nper', [rate, pmt, pv, fv], type); }
  /** Interest part of payment `per` (slot 69). */
  ipmt(rate, per, nper, pv, fv = 0, type = 0) { return this.#finance('ipmt', [rate, per, nper, pv, fv], type); }
  /** Principal part of payment `per` (slot 75). */
  ppmt(rate, per, nper, pv, fv = 0, type = 0) { return this.#finance('ppmt', [rate, per, nper, pv, fv], type); }
  /** Interest rate per period (slot 77). */
  rate(nper, pmt, pv, fv = 0, type = 0, guess = 0.1) { return this.#finance('rate', [nper, pmt, pv, fv, guess], type); }
  /** Net present value of cash flows at the ends of periods (slot 73). */
  npv(rate, values) {
    const r = this.#double(rate);
    this.#flows(values);
    return this.#finance('npv', [r]);
  }
  /** Internal rate of return of cash flows (slot 70). */
  irr(values, guess = 0.1) {
    const g = this.#double(guess);
    this.#flows(values);
    return this.#finance('irr', [g]);
  }
  /** Modified internal rate of return (slot 71). */
  mirr(values, financeRate, reinvestRate) {
    const f = this.#double(financeRate);
    const r = this.#double(reinvestRate);
    this.#flows(values);
    return this.#finance('mirr', [f, r]);
  }
  /** Declining-balance depreciation (slot 67). */
  ddb(cost, salvage, life, period, factor = 2) { return this.#finance('ddb', [cost, salvage, life, period, factor]); }
  /** Straight-line depreciation per period (slot 78). */
  sln(cost, salvage, life) { return this.#finance('sln', [cost, salvage, life]); }
  /** Sum-of-years'-digits depreciation (slot 79). */
  syd(cost, salvage, life, period) { return this.#finance('syd', [cost, salvage, life, period]); }

  /** Whether the character (a string of one UTF-16 unit, or the unit's number) is a digit of base 8, 10 or 16 (slot 80). */
  isDigitOfBase(character, base) {
    const p = this.#p();
    let ch;
    if (typeof character === 'string') {
      if (character.length !== 1) throw new TypeError('isDigitOfBase takes one character');
      ch = character.charCodeAt(0);
    } else {
      ch = int32(character, 'a character') >>> 0;
    }
    this.#check(this.#wasm.isDigitOfBase(p, ch, int32(base, 'base')));
    return this.#resultWord() !== 0;
  }

  /** Evaluates an expression of the numrt command's grammar on this instance: eval('3 + 0.5') is 3.5. */
  eval(expression) {
    const p = this.#p();
    const n = this.#writeText(expression);
    const raised = this.#wasm.evaluate(p, n);
    if (raised < 0) {
      const w = this.#wasm;
      w.fresh();
      throw new ExpressionError(this.#handedText(), expression, w.heapI32[this.#x4 + COLUMN / 4]);
    }
    this.#check(raised);
    const w = this.#wasm;
    w.fresh();
    switch (KINDS[w.heapI32[this.#x4 + KIND / 4]]) {
      case 'Long': return this.#get(LONG);
      case 'Single': return this.#get(SINGLE);
      case 'Double': return this.#get(DOUBLE);
      case 'Currency': return this.#get(CURRENCY);
      case 'Boolean': return this.#resultWord() !== 0;
      case 'Text': return this.#handedText();
      case 'Date': return this.#resultDate();
      case 'Array': {
        const at = w.heapU32[this.#x4 + TEXT_ADDRESS / 4] >> 3;
        return Array.from(w.heapF64.subarray(at, at + w.heapU32[this.#x4 + TEXT_LENGTH / 4]));
      }
      default: return undefined;
    }
  }

  /**
   * A line as the numrt command's standard input takes it, in this
   * runtime's one session: an expression, an assignment (`Let rate = 0.05`;
   * variables and `ans` carry on) or a directive (`@locale decimal=","`).
   * The answer: status ('value', 'nothing', 'expression-error',
   * 'runtime-error'), the value as the command renders it, its type and
   * bits, the error number, column and message, and the trace of the slot
   * calls made (what `numrt --explain` shows).
   */
  evaluateLine(line) {
    const p = this.#p();
    const n = this.#writeText(line);
    this.#wasm.line(p, n);
    return JSON.parse(this.#handedText());
  }

  // -- for the package's own tests and benchmarks ---------------------------

  /** @internal Host texts, dates and locale objects alive (the locale's two, once used). */
  _liveHostObjects() { return this.#wasm.liveHostObjects(this.#p()); }
  /** @internal Misuses of host objects the reference host recorded. */
  _hostFaults() { return this.#wasm.hostFaults(this.#p()); }
  /** @internal The reference host's failure switches: createObject, getLocaleInfo, createDate. */
  _hostFailure(name, on) {
    const which = ['createObject', 'getLocaleInfo', 'createDate'].indexOf(name);
    if (which < 0) throw new RangeError(`no such host failure: ${name}`);
    this.#wasm.hostFailure(this.#p(), which, on ? 1 : 0);
  }
  /** @internal The bytes of the wasm heap in use (all runtimes of the module). */
  _heapInUse() { return this.#wasm.heapInUse() >>> 0; }
  /** @internal The wasm module's own loop over a binary slot on Doubles (the benchmark's yardstick). */
  _benchBinaryLoop(name, a, b) {
    const p = this.#p();
    const w = this.#wasm;
    const n = a.length;
    const base = w.arena(p, 24 * n);
    w.fresh();
    w.heapF64.set(a, base >> 3);
    w.heapF64.set(b, (base >> 3) + n);
    const t0 = performance.now();
    w.benchBinaryLoop(p, w.slots[name], typeWord(DOUBLE, DOUBLE, DOUBLE), base, base + 8 * n, base + 16 * n, n);
    const t1 = performance.now();
    w.fresh();
    return { ms: t1 - t0, out: w.heapF64.slice((base >> 3) + 2 * n, (base >> 3) + 3 * n) };
  }
}

// `using rt = await Runtime.create()` where the platform has explicit
// resource management.
if (typeof Symbol.dispose === 'symbol') {
  Object.defineProperty(Runtime.prototype, Symbol.dispose, {
    value() { this.close(); },
    writable: true,
    configurable: true,
  });
}
