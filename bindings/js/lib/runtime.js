// numrt.Runtime: one library instance and every operation of its table by
// a name.  Each method is one call into the wasm host (src/numrt_js.cpp),
// which makes the slot call with the operand types and the wanted result
// type in the TypeWord; the operands and the result cross through the
// runtime's exchange record in the wasm memory (exchange.js), never one
// JavaScript call per element for the typed arrays (arrays.js).

import {
  BINARY_MASK, BOOLEAN, COLUMN, CURRENCY, DATE, DOUBLE, KIND, KINDS, LEFT_DATE, LONG, RAISED,
  RIGHT_DATE, SINGLE, TEXT_ADDRESS, TEXT_LENGTH, typeWord, workingType,
} from './layout.js';
import { ExpressionError, runtimeError } from './errors.js';
import { setDefaultSource } from './default.js';
import { describeValue } from './describe.js';
import { Long } from './values.js';
import {
  check, flag, get, handedText, int32, isArray, isDate, put, putDate, resultDate,
  resultType, resultWord, typeOf, writeText,
} from './exchange.js';
import { binaryArray, compareArray, roundArray, unaryArray } from './arrays.js';

export { loadWasm } from './wasm.js';

// Destroys an instance (slot 0); a recording runtime's record option then
// hears that its recording is complete.
function destroyInstance(wasm, pointer) {
  wasm.destroy(pointer);
  const record = wasm.recorders.get(pointer);
  if (record !== undefined) {
    wasm.recorders.delete(pointer);
    record.close?.();
  }
}

const registry = new FinalizationRegistry(({ wasm, pointer }) => destroyInstance(wasm, pointer));

// The key the package's own code passes to the constructor: a Runtime is
// made by Runtime.create() (or createSync() in node), never with new.
const MADE = Symbol('numrt.Runtime');

// A warning where the platform has them (node's process.emitWarning), else
// on the console.
function warn(message) {
  if (typeof globalThis.process?.emitWarning === 'function') globalThis.process.emitWarning(message, 'NumrtWarning');
  else console.warn(message);
}

// The package's default runtime, for the value methods of Currency and
// Single: an instance of its own (the host's default locale, its own
// generator), made on the first module a runtime is created on; `fallback`
// is how an entry makes one when none was (node: synchronously).
let defaultInstance;
let defaultWasm;
let fallback;
function theDefault() {
  if (defaultInstance === undefined && fallback !== undefined) fallback();
  // Closed by its user: a fresh one on the same module.
  if (defaultInstance?.closed) defaultInstance.constructor.makeDefault(defaultWasm, true);
  return defaultInstance;
}
setDefaultSource(theDefault);

// The checked conversions' target types.
const CHECKED = { [LONG]: 'toLong', [SINGLE]: 'toSingle', [CURRENCY]: 'toCurrency' };

export class Runtime {
  // The exchange record: the module, the instance (0 once closed) and the
  // record's address in 8-byte and in 4-byte words (see exchange.js).
  #x;
  #token;
  #slots;

  /** @internal Use Runtime.create(). */
  constructor(key, wasm, pointer) {
    if (key !== MADE) {
      throw new TypeError('a numrt Runtime is made with `await Runtime.create()` (or `Runtime.createSync()` in node), not with new');
    }
    const address = wasm.exchange(pointer);
    this.#x = { wasm, pointer, x8: address / 8, x4: address / 4 };
    this.#slots = wasm.slots;
    this.#token = {};
    registry.register(this, { wasm, pointer }, this.#token);
  }

  /** @internal The loaders (node.js, browser.js) call this with their module. */
  static async createWith(loadModule, options = {}) {
    return this.createOn(await loadModule(), options);
  }

  /** @internal A new instance on a loaded module, with the options applied. */
  static createOn(wasm, options = {}) {
    if (options === null || typeof options !== 'object') {
      throw new TypeError(`Runtime.create: options is an object, not ${describeValue(options)}`);
    }
    if (defaultInstance === undefined) this.makeDefault(wasm);
    const record = options.record;
    if (record !== undefined && typeof record !== 'function') {
      throw new TypeError(`Runtime.create: record is a function that takes the recording's lines${this.recordsToFiles ? ', or a file path' : ''}, not ${describeValue(record)}`);
    }
    let pointer;
    if (record === undefined) {
      pointer = wasm.create();
    } else {
      // Every slot call, in the recorder's format (docs/porting.md).
      wasm.recorderBeingMade = record;
      try {
        pointer = wasm.createRecording();
      } finally {
        wasm.recorderBeingMade = undefined;
      }
      if (pointer !== 0) wasm.recorders.set(pointer, record);
    }
    if (pointer === 0) throw new Error('numrt: the library could not create an instance');
    const rt = new this(MADE, wasm, pointer);
    try {
      for (const key of ['decimal', 'grouping', 'currencySymbol', 'currencyDigits']) {
        if (options[key] !== undefined) rt[key] = options[key];
      }
      if (options.seed !== undefined) rt.seedRandom(options.seed);
    } catch (e) {
      rt.close();
      throw e;
    }
    // The library defines a result for colliding separators, but they are
    // most likely a slip: say so, as the command does.
    if (typeof options.decimal === 'string' && options.decimal === options.grouping) {
      warn(`numrt: the decimal and the grouping separator are both '${options.decimal}', so renderings mix them up; set both, e.g. { decimal: ',', grouping: '.' }`);
    }
    return rt;
  }

  /** @internal The default runtime, made on this module (once). */
  static makeDefault(wasm, again = false) {
    if (defaultInstance !== undefined && !again) return;
    const pointer = wasm.create();
    if (pointer === 0) throw new Error('numrt: the library could not create an instance');
    defaultInstance = new this(MADE, wasm, pointer);
    defaultWasm = wasm;
  }

  /** @internal How an entry makes the default runtime when none was created. */
  static setDefaultFallback(make) {
    fallback = make;
  }

  /**
   * The runtime the value methods of Currency and Single call: the
   * package's own instance, with the host's default locale; undefined
   * before the first create (node makes it at first use).
   */
  static get default() {
    return theDefault();
  }

  /** Destroys the instance (slot 0); later calls throw. Closing twice is harmless. */
  close() {
    if (this.#x.pointer === 0) return;
    registry.unregister(this.#token);
    const pointer = this.#x.pointer;
    this.#x.pointer = 0;
    destroyInstance(this.#x.wasm, pointer);
  }

  get closed() {
    return this.#x.pointer === 0;
  }

  #p() {
    if (this.#x.pointer === 0) throw new TypeError('this numrt Runtime is closed');
    return this.#x.pointer;
  }

  // -- the locale the host reports (undefined: it reports nothing) --------

  get decimal() { return this.#getText(0); }
  set decimal(v) { this.#setText(0, 'decimal', v); }
  get grouping() { return this.#getText(1); }
  set grouping(v) { this.#setText(1, 'grouping', v); }
  get currencySymbol() { return this.#getText(2); }
  set currencySymbol(v) { this.#setText(2, 'currencySymbol', v); }
  get currencyDigits() {
    if (this.#x.wasm.getLocale(this.#p(), 3) === 0) return undefined;
    return resultWord(this.#x);
  }
  set currencyDigits(v) {
    const p = this.#p();
    if (v === undefined || v === null) {
      this.#x.wasm.setLocale(p, 3, 0, 0);
      return;
    }
    this.#x.wasm.setLocale(p, 3, 1, int32(v, 'Runtime.currencyDigits'));
  }

  #getText(which) {
    if (this.#x.wasm.getLocale(this.#p(), which) === 0) return undefined;
    return handedText(this.#x);
  }

  #setText(which, key, v) {
    const p = this.#p();
    if (v === undefined || v === null) {
      this.#x.wasm.setLocale(p, which, 0, 0);
      return;
    }
    if (typeof v !== 'string') throw new TypeError(`Runtime.${key} is a string or undefined, not ${describeValue(v)}`);
    // The library shows one UTF-16 unit of the symbol and uses one of a
    // separator; a longer text (a character outside the BMP, or "EUR")
    // would be cut without a word, an empty one would give the default.
    if (v.length !== 1) {
      const [verb, fallback] = { decimal: ['uses', '.'], grouping: ['uses', ','], currencySymbol: ['shows', '$'] }[key];
      throw new RangeError(`Runtime.${key} is one UTF-16 unit (the library ${verb} no more, and '${fallback}' for an empty text), not ${JSON.stringify(v)} (${v.length} units)`);
    }
    writeText(this.#x, v);
    this.#x.wasm.setLocale(p, which, 1, v.length);
  }

  // -- the slot families --------------------------------------------------

  // The common case, Double with Double for a Double (the working type of
  // add, subtract, multiply, divide and power), without the general path's
  // type dispatch.  The wasm host returns NaN when the call raised errors
  // (numrt_js_doubles): only then is the exchange record read.
  #doubles(slot, a, b) {
    const x = this.#x;
    if (x.pointer === 0) this.#p();
    const r = x.wasm.doubles(x.pointer, slot, a, b);
    if (r === r) return r;
    const w = x.wasm;
    w.fresh();
    const raised = w.heapI32[x.x4 + RAISED / 4];
    if (raised !== 0) check(x, raised);
    return r;
  }

  #binary(name, a, b, result) {
    const p = this.#p();
    if (isArray(a) || isArray(b)) return binaryArray(this.#x, name, a, b, result);
    const lt = typeOf(a, name, 'a');
    const rt = typeOf(b, name, 'b');
    const type = result === undefined ? workingType(this.#x.wasm.masks[BINARY_MASK[name]], lt, rt) : resultType(result, name, 'result');
    put(this.#x, 0, a, lt);
    put(this.#x, 1, b, rt);
    check(this.#x, this.#x.wasm.binary(p, this.#x.wasm.slots[name], typeWord(lt, rt, type)));
    return get(this.#x, type);
  }

  #compare(name, a, b) {
    const p = this.#p();
    if (isArray(a) || isArray(b)) return compareArray(this.#x, name, a, b);
    const lt = typeOf(a, name, 'a');
    const rt = typeOf(b, name, 'b');
    put(this.#x, 0, a, lt);
    put(this.#x, 1, b, rt);
    // The comparisons do not read the result field; a host names Boolean.
    check(this.#x, this.#x.wasm.compare(p, this.#x.wasm.slots[name], typeWord(lt, rt, BOOLEAN)));
    return resultWord(this.#x) !== 0;
  }

  #unary(name, x, type, result) {
    const p = this.#p();
    put(this.#x, 0, x, type);
    check(this.#x, this.#x.wasm.unary(p, this.#x.wasm.slots[name], typeWord(type, 0, result)));
    return get(this.#x, result);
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
    const type = resultType(to, 'Runtime.convert: to');
    if (isArray(x)) return unaryArray(this.#x, 'convert', x, false, to);
    const t = typeOf(x, 'Runtime.convert: x');
    if (t === type && typeof x !== 'boolean') return x;
    return this.#unary('convert', x, t, type);
  }

  // The host language's Long(x), Single(x), Currency(x): a number out of
  // the type's range (a NaN fits nowhere) raises error 6 before any slot
  // call, by the rule the command's engine applies; then the conversion.
  #checked(x, type) {
    const p = this.#p();
    const name = CHECKED[type];
    const t = typeOf(x, name, 'x');
    if (t === type) return typeof x === 'boolean' ? new Long(x ? -1 : 0) : x;
    put(this.#x, 0, x, t);
    if (this.#x.wasm.conversionFits(p, typeWord(t, 0, type)) === 0) throw runtimeError([6]);
    return this.#unary('convert', x, t, type);
  }

  /** x as a Long, checked: error 6 (OverflowError) when x does not round to a Long. */
  toLong(x) { return this.#checked(x, LONG); }
  /** x as a Single, checked: error 6 when a Double is beyond the Single range. */
  toSingle(x) { return this.#checked(x, SINGLE); }
  /** x as a Currency, checked: error 6 when x times 10000 is beyond 64 bits (or NaN). */
  toCurrency(x) { return this.#checked(x, CURRENCY); }

  /** x rounded half to even at `digits` decimals (slots 58, 59); result by default x's type. */
  round(x, digits = 0, result) {
    const p = this.#p();
    const d = int32(digits, 'Runtime.round: digits');
    if (isArray(x)) {
      return roundArray(this.#x, d, x, result);
    }
    let t = typeOf(x, 'Runtime.round: x');
    const type = result === undefined ? t : resultType(result, 'Runtime.round: result');
    if (t === LONG && type !== LONG) {
      x = this.convert(x, Number);
      t = DOUBLE;
    }
    put(this.#x, 0, x, t);
    check(this.#x, this.#x.wasm.round(p, d, typeWord(t, 0, type)));
    return get(this.#x, type);
  }

  #math(name, x, result) {
    if (isArray(x)) return unaryArray(this.#x, name, x, false, result);
    return this.#unary(name, x, typeOf(x, name, 'x'), result === undefined ? DOUBLE : resultType(result, name, 'result'));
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
    if (isArray(x)) return unaryArray(this.#x, name, x, true, result);
    let t = typeOf(x, name, 'x');
    if (t === LONG) {
      x = this.convert(x, Number);
      t = DOUBLE;
    }
    return this.#unary(name, x, t, result === undefined ? t : resultType(result, name, 'result'));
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
    if (isArray(x)) return unaryArray(this.#x, 'sign', x, false, result);
    const t = typeOf(x, 'Runtime.sign: x');
    return this.#unary('sign', x, t, result === undefined ? LONG : resultType(result, 'Runtime.sign: result'));
  }

  /** The host's text of a number or boolean (slot 25); padded: a blank before non-negative values. */
  toText(x, padded = false) {
    const p = this.#p();
    let t;
    if (typeof x === 'boolean') {
      t = BOOLEAN;
      const w = this.#x.wasm;
      w.fresh();
      w.heapI32[this.#x.x4] = x ? -1 : 0;
    } else {
      t = typeOf(x, 'Runtime.toText: x');
      // The library renders no Long: the host passes its Double.
      if (t === LONG) {
        x = this.convert(x, Number);
        t = DOUBLE;
      }
      put(this.#x, 0, x, t);
    }
    check(this.#x, this.#x.wasm.numberToText(p, typeWord(t, 0, padded ? 1 : 0)));
    return handedText(this.#x);
  }

  #render(name, x, digits, leadingZero, parentheses, grouping) {
    const p = this.#p();
    const t = typeOf(x, name, 'x');
    put(this.#x, 0, x, t);
    const slot = this.#x.wasm.slots[name];
    // The renderers do not read the result field.
    check(this.#x, this.#x.wasm.render(p, slot, int32(digits, name, 'digits'), flag(leadingZero, name, 'leadingZero'), flag(parentheses, name, 'parentheses'), flag(grouping, name, 'grouping'), typeWord(t, 0, 0)));
    return handedText(this.#x);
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
    const type = result === undefined ? DOUBLE : resultType(result, 'Runtime.parse: result');
    const n = writeText(this.#x, text, 'Runtime.parse: text');
    check(this.#x, this.#x.wasm.textToNumber(p, n, typeWord(0, 0, type)));
    return get(this.#x, type);
  }

  /** Whether parse would read the text (slot 64). */
  textIsNumber(text) {
    const p = this.#p();
    const n = writeText(this.#x, text, 'Runtime.textIsNumber: text');
    check(this.#x, this.#x.wasm.textIsNumber(p, n));
    return resultWord(this.#x) !== 0;
  }

  /** The truth value of a number (slot 62). */
  toBool(x) {
    const p = this.#p();
    const t = typeOf(x, 'Runtime.toBool: x');
    put(this.#x, 0, x, t);
    check(this.#x, this.#x.wasm.numberToBoolean(p, typeWord(t, 0, BOOLEAN)));
    return resultWord(this.#x) !== 0;
  }

  /** The number of a truth value, -1 or 0 (slots 26, 27); result Single, Double (default) or Currency. */
  fromBool(b, result) {
    const p = this.#p();
    const type = result === undefined ? DOUBLE : resultType(result, 'Runtime.fromBool: result');
    if (type === LONG) throw new TypeError('fromBool gives Single, Double or Currency');
    const word = typeof b === 'boolean' ? (b ? -1 : 0) : int32(b, 'Runtime.fromBool: b');
    const w = this.#x.wasm;
    w.fresh();
    w.heapI32[this.#x.x4] = word;
    check(this.#x, w.booleanToNumber(p, type));
    return get(this.#x, type);
  }

  /** The date serial of a date: days since 1899-12-30, the time as a fraction (slots 28, 29). */
  dateToNumber(date, result) {
    const p = this.#p();
    const type = result === undefined ? DOUBLE : resultType(result, 'Runtime.dateToNumber: result');
    putDate(this.#x, LEFT_DATE, date, 'Runtime.dateToNumber: date');
    check(this.#x, this.#x.wasm.dateToNumber(p, type));
    return get(this.#x, type);
  }

  /** The date of a date serial (slot 30), as a Date in UTC; null for the null date. */
  numberToDate(x) {
    const p = this.#p();
    const t = typeOf(x, 'Runtime.numberToDate: x');
    put(this.#x, 0, x, t);
    check(this.#x, this.#x.wasm.numberToDate(p, t));
    return resultDate(this.#x);
  }

  /** A date plus a number of days, either way round (slot 65). */
  addToDate(a, b) {
    const p = this.#p();
    const side = (value, i, offset) => {
      if (isDate(value)) {
        putDate(this.#x, offset, value, `Runtime.addToDate: ${i === 0 ? 'a' : 'b'}`);
        return DATE;
      }
      const t = typeOf(value, `Runtime.addToDate: ${i === 0 ? 'a' : 'b'}`);
      put(this.#x, i, value, t);
      return t;
    };
    const lt = side(a, 0, LEFT_DATE);
    const rt = side(b, 1, RIGHT_DATE);
    check(this.#x, this.#x.wasm.addToDate(p, typeWord(lt, rt, DATE)));
    return resultDate(this.#x);
  }

  /** date minus a number of days (a Date), or minus a date (the days between, a number) (slot 66). */
  subtractFromDate(date, x) {
    const p = this.#p();
    putDate(this.#x, LEFT_DATE, date, 'Runtime.subtractFromDate: date');
    if (isDate(x)) {
      putDate(this.#x, RIGHT_DATE, x, 'Runtime.subtractFromDate: x');
      check(this.#x, this.#x.wasm.subtractFromDate(p, typeWord(DATE, DATE, DOUBLE)));
      return get(this.#x, DOUBLE);
    }
    const t = typeOf(x, 'Runtime.subtractFromDate: x');
    put(this.#x, 1, x, t);
    check(this.#x, this.#x.wasm.subtractFromDate(p, typeWord(DATE, t, DATE)));
    return resultDate(this.#x);
  }

  // -- the random generator (slots 51-53) ----------------------------------

  /** The next number of the instance's generator, a Single in [0, 1) (slot 51). */
  nextRandom() {
    check(this.#x, this.#x.wasm.random(this.#p(), 0));
    return get(this.#x, SINGLE);
  }

  /** Seeds the generator from the tick count and returns the tick (slot 52). */
  seedRandomFromClock() {
    check(this.#x, this.#x.wasm.random(this.#p(), 1));
    return resultWord(this.#x) >>> 0;
  }

  /** Seeds the generator (slot 53); a seed other than a Long goes through the conversion to Long. */
  seedRandom(seed) {
    const p = this.#p();
    const t = typeOf(seed, 'Runtime.seedRandom: seed');
    const s = t === LONG ? seed : this.convert(seed, Long);
    put(this.#x, 0, s, LONG);
    check(this.#x, this.#x.wasm.random(p, 2));
  }

  // -- the financial functions (slots 67-79): numbers as the Doubles they take

  #double(v, where, arg) {
    if (typeof v === 'number') return v;
    typeOf(v, where, arg);
    return this.convert(v, Number);
  }

  #finance(name, doubles, type = 0) {
    const p = this.#p();
    const values = doubles.map((v, i) => this.#double(v, name, `argument ${i + 1}`));
    const w = this.#x.wasm;
    w.fresh();
    values.forEach((v, i) => { w.heapF64[this.#x.x8 + i] = v; });
    check(this.#x, w.finance(p, w.slots[name], int32(type, name, 'type')));
    return get(this.#x, DOUBLE);
  }

  #flows(name, values) {
    const list = values instanceof Float64Array ? values : Array.from(values, (v, i) => this.#double(v, name, `values[${i}]`));
    const w = this.#x.wasm;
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
    const r = this.#double(rate, 'Runtime.npv: rate');
    this.#flows('npv', values);
    return this.#finance('npv', [r]);
  }
  /** Internal rate of return of cash flows (slot 70). */
  irr(values, guess = 0.1) {
    const g = this.#double(guess, 'Runtime.irr: guess');
    this.#flows('irr', values);
    return this.#finance('irr', [g]);
  }
  /** Modified internal rate of return (slot 71). */
  mirr(values, financeRate, reinvestRate) {
    const f = this.#double(financeRate, 'Runtime.mirr: financeRate');
    const r = this.#double(reinvestRate, 'Runtime.mirr: reinvestRate');
    this.#flows('mirr', values);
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
      ch = int32(character, 'Runtime.isDigitOfBase: character') >>> 0;
    }
    check(this.#x, this.#x.wasm.isDigitOfBase(p, ch, int32(base, 'Runtime.isDigitOfBase: base')));
    return resultWord(this.#x) !== 0;
  }

  /** Evaluates an expression of the numrt command's grammar on this instance: eval('3 + 0.5') is 3.5. */
  eval(expression) {
    const p = this.#p();
    const n = writeText(this.#x, expression, 'Runtime.eval: expression');
    const raised = this.#x.wasm.evaluate(p, n);
    if (raised < 0) {
      const w = this.#x.wasm;
      w.fresh();
      throw new ExpressionError(handedText(this.#x), expression, w.heapI32[this.#x.x4 + COLUMN / 4]);
    }
    check(this.#x, raised);
    const w = this.#x.wasm;
    w.fresh();
    switch (KINDS[w.heapI32[this.#x.x4 + KIND / 4]]) {
      case 'Long': return get(this.#x, LONG);
      case 'Single': return get(this.#x, SINGLE);
      case 'Double': return get(this.#x, DOUBLE);
      case 'Currency': return get(this.#x, CURRENCY);
      case 'Boolean': return resultWord(this.#x) !== 0;
      case 'Text': return handedText(this.#x);
      case 'Date': return resultDate(this.#x);
      case 'Array': {
        const at = w.heapU32[this.#x.x4 + TEXT_ADDRESS / 4] >> 3;
        return Array.from(w.heapF64.subarray(at, at + w.heapU32[this.#x.x4 + TEXT_LENGTH / 4]));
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
    const n = writeText(this.#x, line, 'Runtime.evaluateLine: line');
    this.#x.wasm.line(p, n);
    return JSON.parse(handedText(this.#x));
  }

  // -- for the package's own tests and benchmarks ---------------------------

  /** @internal Host texts, dates and locale objects alive (the locale's two, once used). */
  _liveHostObjects() { return this.#x.wasm.liveHostObjects(this.#p()); }
  /** @internal The host's currency symbol as it is, of any length (the vector files' hosts). */
  _hostCurrencySymbol(v) { this.#hostText(2, '_hostCurrencySymbol', v); }
  /** @internal The host's decimal separator as it is, of any length, empty too. */
  _hostDecimal(v) { this.#hostText(0, '_hostDecimal', v); }
  /** @internal The host's grouping separator as it is, of any length, empty too. */
  _hostGrouping(v) { this.#hostText(1, '_hostGrouping', v); }
  #hostText(which, name, v) {
    const p = this.#p();
    writeText(this.#x, v, `Runtime.${name}: v`);
    this.#x.wasm.setLocale(p, which, 1, v.length);
  }
  /** @internal Misuses of host objects the reference host recorded. */
  _hostFaults() { return this.#x.wasm.hostFaults(this.#p()); }
  /** @internal The reference host's failure switches: createObject, getLocaleInfo, createDate. */
  _hostFailure(name, on) {
    const which = ['createObject', 'getLocaleInfo', 'createDate'].indexOf(name);
    if (which < 0) throw new RangeError(`no such host failure: ${name}`);
    this.#x.wasm.hostFailure(this.#p(), which, on ? 1 : 0);
  }
  /** @internal The bytes of the wasm heap in use (all runtimes of the module). */
  _heapInUse() { return this.#x.wasm.heapInUse() >>> 0; }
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
// And `await using`.
if (typeof Symbol.asyncDispose === 'symbol') {
  Object.defineProperty(Runtime.prototype, Symbol.asyncDispose, {
    async value() { this.close(); },
    writable: true,
    configurable: true,
  });
}
