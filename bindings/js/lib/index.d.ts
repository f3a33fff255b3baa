// Types of the numrt package (both entries, Node and browser, export these).

/** A 32-bit signed integer, the host's Long. */
export declare class Long {
  constructor(value?: number | bigint | Long);
  readonly value: number;
  valueOf(): number;
  toString(): string;
  equals(other: unknown): boolean;
}

/** An IEEE-754 binary32 value, the host's Single (a decimal text is rounded once). */
export declare class Single {
  constructor(value?: number | string | Single);
  static fromBits(bits: number): Single;
  readonly bits: number;
  valueOf(): number;
  toString(): string;
  equals(other: unknown): boolean;
}

/** The host's Currency: a 64-bit count of ten-thousandths (raw 15000n is 1.5). */
export declare class Currency {
  /** From a decimal text with at most four decimals, or a bigint of whole units. */
  constructor(value?: string | bigint | Currency);
  static fromRaw(raw: bigint | number): Currency;
  readonly raw: bigint;
  /** The exact decimal. */
  toString(): string;
  toJSON(): string;
  /** The Double the library converts it to (the raw count times 0.0001). */
  valueOf(): number;
  equals(other: unknown): boolean;
}

/** A number of the host: a JavaScript number is a Double; a boolean is the host's -1 or 0 as a Long. */
export type Value = number | boolean | Long | Single | Currency;
/** The value types a result can be asked for in. */
export type ResultType = typeof Long | typeof Single | typeof Number | typeof Currency |
  'Long' | 'Single' | 'Double' | 'Currency' | 'long' | 'single' | 'double' | 'currency';
/** The typed arrays of bulk work: Double, Single, Long and Currency raw counts. */
export type NumberArray = Float64Array | Float32Array | Int32Array | BigInt64Array;
/** Date parts as the library sees them (month 1-12), passed on unchecked. */
export interface DateParts {
  year: number;
  month?: number;
  day?: number;
  hour?: number;
  minute?: number;
  second?: number;
}
/** A date: a Date read in UTC (whole seconds), date parts, or null (the null date). */
export type DateValue = Date | DateParts | null;
/** A renderer flag: undefined or null the locale's default, a boolean off or on, a number as it is. */
export type Flag = boolean | number | null | undefined;

/** The result of an operation on the given operand types (an array for an array). */
type ResultOf<R, Default> = R extends typeof Long | 'Long' | 'long' ? Long
  : R extends typeof Single | 'Single' | 'single' ? Single
  : R extends typeof Number | 'Double' | 'double' ? number
  : R extends typeof Currency | 'Currency' | 'currency' ? Currency
  : Default;
type ArrayOf<R, Default> = R extends typeof Long | 'Long' | 'long' ? Int32Array
  : R extends typeof Single | 'Single' | 'single' ? Float32Array
  : R extends typeof Number | 'Double' | 'double' ? Float64Array
  : R extends typeof Currency | 'Currency' | 'currency' ? BigInt64Array
  : Default;

/** The answer of Runtime.evaluateLine. */
export interface LineAnswer {
  status: 'value' | 'nothing' | 'expression-error' | 'runtime-error' | 'interrupted';
  /** The rendering, as the command prints it. */
  value: string;
  type: string;
  /** The bit pattern as `numrt -b` prints it (a Date: its DateSerial's). */
  bits: string;
  /** The runtime error number, else 0. */
  error: number;
  /** For an error, the column (from 1) of the part concerned; 0 when none. */
  column: number;
  message: string;
  /** The slot calls made, as `numrt --explain` shows them. */
  trace: string;
  hostFault?: string;
}

export interface RuntimeOptions {
  decimal?: string;
  grouping?: string;
  currencySymbol?: string;
  currencyDigits?: number;
  /** Seeds the generator (as seedRandom). */
  seed?: Value;
  /** Browser entry only: where the .wasm is fetched from (default: beside the module). */
  wasmUrl?: string | URL;
}

/** One instance of the library: its random generator and its locale. */
export declare class Runtime {
  private constructor();
  static create(options?: RuntimeOptions): Promise<Runtime>;
  /** Destroys the instance; later calls throw TypeError. */
  close(): void;
  readonly closed: boolean;

  /** The locale the host reports; undefined: it reports nothing for that setting. */
  decimal: string | undefined;
  grouping: string | undefined;
  currencySymbol: string | undefined;
  currencyDigits: number | undefined;

  add<R extends ResultType | undefined = undefined>(a: Value, b: Value, result?: R): ResultOf<R, Value>;
  add<R extends ResultType | undefined = undefined>(a: Value | NumberArray, b: Value | NumberArray, result?: R): ArrayOf<R, NumberArray>;
  subtract<R extends ResultType | undefined = undefined>(a: Value, b: Value, result?: R): ResultOf<R, Value>;
  subtract<R extends ResultType | undefined = undefined>(a: Value | NumberArray, b: Value | NumberArray, result?: R): ArrayOf<R, NumberArray>;
  multiply<R extends ResultType | undefined = undefined>(a: Value, b: Value, result?: R): ResultOf<R, Value>;
  multiply<R extends ResultType | undefined = undefined>(a: Value | NumberArray, b: Value | NumberArray, result?: R): ArrayOf<R, NumberArray>;
  divide<R extends ResultType | undefined = undefined>(a: Value, b: Value, result?: R): ResultOf<R, Value>;
  divide<R extends ResultType | undefined = undefined>(a: Value | NumberArray, b: Value | NumberArray, result?: R): ArrayOf<R, NumberArray>;
  intDivide<R extends ResultType | undefined = undefined>(a: Value, b: Value, result?: R): ResultOf<R, Value>;
  intDivide<R extends ResultType | undefined = undefined>(a: Value | NumberArray, b: Value | NumberArray, result?: R): ArrayOf<R, NumberArray>;
  modulo<R extends ResultType | undefined = undefined>(a: Value, b: Value, result?: R): ResultOf<R, Value>;
  modulo<R extends ResultType | undefined = undefined>(a: Value | NumberArray, b: Value | NumberArray, result?: R): ArrayOf<R, NumberArray>;
  power<R extends ResultType | undefined = undefined>(a: Value, b: Value, result?: R): ResultOf<R, Value>;
  power<R extends ResultType | undefined = undefined>(a: Value | NumberArray, b: Value | NumberArray, result?: R): ArrayOf<R, NumberArray>;

  equal(a: Value, b: Value): boolean;
  equal(a: Value | NumberArray, b: Value | NumberArray): Uint8Array;
  notEqual(a: Value, b: Value): boolean;
  notEqual(a: Value | NumberArray, b: Value | NumberArray): Uint8Array;
  lessThan(a: Value, b: Value): boolean;
  lessThan(a: Value | NumberArray, b: Value | NumberArray): Uint8Array;
  lessOrEqual(a: Value, b: Value): boolean;
  lessOrEqual(a: Value | NumberArray, b: Value | NumberArray): Uint8Array;
  greaterThan(a: Value, b: Value): boolean;
  greaterThan(a: Value | NumberArray, b: Value | NumberArray): Uint8Array;
  greaterOrEqual(a: Value, b: Value): boolean;
  greaterOrEqual(a: Value | NumberArray, b: Value | NumberArray): Uint8Array;

  convert<R extends ResultType>(x: Value, to: R): ResultOf<R, Value>;
  convert<R extends ResultType>(x: NumberArray, to: R): ArrayOf<R, NumberArray>;
  round<R extends ResultType | undefined = undefined>(x: Value, digits?: number | Long, result?: R): ResultOf<R, Value>;
  round<R extends ResultType | undefined = undefined>(x: NumberArray, digits?: number | Long, result?: R): ArrayOf<R, NumberArray>;
  sin<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, number>;
  sin<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Float64Array>;
  cos<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, number>;
  cos<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Float64Array>;
  tan<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, number>;
  tan<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Float64Array>;
  atan<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, number>;
  atan<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Float64Array>;
  log<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, number>;
  log<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Float64Array>;
  exp<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, number>;
  exp<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Float64Array>;
  sqrt<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, number>;
  sqrt<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Float64Array>;
  abs<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, Value>;
  abs<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, NumberArray>;
  negate<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, Value>;
  negate<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, NumberArray>;
  floor<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, Value>;
  floor<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, NumberArray>;
  truncate<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, Value>;
  truncate<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, NumberArray>;
  sign<R extends ResultType | undefined = undefined>(x: Value, result?: R): ResultOf<R, Long>;
  sign<R extends ResultType | undefined = undefined>(x: NumberArray, result?: R): ArrayOf<R, Int32Array>;

  toText(x: Value, padded?: boolean): string;
  renderNumber(x: Value, digits?: number, leadingZero?: Flag, parentheses?: Flag, grouping?: Flag): string;
  renderCurrency(x: Value, digits?: number, leadingZero?: Flag, parentheses?: Flag, grouping?: Flag): string;
  renderPercent(x: Value, digits?: number, leadingZero?: Flag, parentheses?: Flag, grouping?: Flag): string;
  parse<R extends ResultType | undefined = undefined>(text: string, result?: R): ResultOf<R, number>;
  textIsNumber(text: string): boolean;
  toBool(x: Value): boolean;
  fromBool<R extends typeof Single | typeof Number | typeof Currency | 'Single' | 'Double' | 'Currency' | undefined = undefined>(
    b: boolean | number, result?: R): ResultOf<R, number>;
  dateToNumber<R extends ResultType | undefined = undefined>(date: DateValue, result?: R): ResultOf<R, number>;
  numberToDate(x: Value): Date | null;
  addToDate(a: DateValue, b: Value): Date | null;
  addToDate(a: Value, b: DateValue): Date | null;
  subtractFromDate(date: DateValue, x: Value): Date | null;
  subtractFromDate(date: DateValue, x: DateValue): number;

  nextRandom(): Single;
  seedRandomFromClock(): number;
  seedRandom(seed: Value): void;

  fv(rate: Value, nper: Value, pmt: Value, pv?: Value, type?: number): number;
  pv(rate: Value, nper: Value, pmt: Value, fv?: Value, type?: number): number;
  pmt(rate: Value, nper: Value, pv: Value, fv?: Value, type?: number): number;
  nper(rate: Value, pmt: Value, pv: Value, fv?: Value, type?: number): number;
  ipmt(rate: Value, per: Value, nper: Value, pv: Value, fv?: Value, type?: number): number;
  ppmt(rate: Value, per: Value, nper: Value, pv: Value, fv?: Value, type?: number): number;
  rate(nper: Value, pmt: Value, pv: Value, fv?: Value, type?: number, guess?: Value): number;
  npv(rate: Value, values: Iterable<Value> | Float64Array): number;
  irr(values: Iterable<Value> | Float64Array, guess?: Value): number;
  mirr(values: Iterable<Value> | Float64Array, financeRate: Value, reinvestRate: Value): number;
  ddb(cost: Value, salvage: Value, life: Value, period: Value, factor?: Value): number;
  sln(cost: Value, salvage: Value, life: Value): number;
  syd(cost: Value, salvage: Value, life: Value, period: Value): number;
  isDigitOfBase(character: string | number, base: number): boolean;

  /** A line of the numrt command's input (expression, assignment, @locale directive), answered as the command shows it. */
  evaluateLine(line: string): LineAnswer;

  /** Evaluates an expression of the numrt command's grammar on this instance. */
  eval(expression: string): Value | string | Date | null | number[] | undefined;
}

interface NumrtErrorFields {
  /** The first error number the call raised (the one this exception stands for). */
  readonly number: number;
  /** Every error number the call raised, in order. */
  readonly errors: number[];
  /** The typed-array element whose call raised them; undefined for a scalar call. */
  readonly index: number | undefined;
  readonly description: string;
}

/** A runtime error the library raised; `instanceof NumrtError` holds for every class below. */
export declare class NumrtError extends Error implements NumrtErrorFields {
  constructor(number: number, errors?: number[], index?: number);
  readonly number: number;
  readonly errors: number[];
  readonly index: number | undefined;
  readonly description: string;
}
/** Error 5: an invalid argument, or a mathematical result that is infinite or NaN. */
export declare class InvalidArgumentError extends RangeError implements NumrtErrorFields {
  constructor(number: number, errors?: number[], index?: number);
  readonly number: number;
  readonly errors: number[];
  readonly index: number | undefined;
  readonly description: string;
}
/** Error 6: overflow, a date out of range, or a non-finite number to render. */
export declare class OverflowError extends RangeError implements NumrtErrorFields {
  constructor(number: number, errors?: number[], index?: number);
  readonly number: number;
  readonly errors: number[];
  readonly index: number | undefined;
  readonly description: string;
}
/** Error 11: division by zero. */
export declare class DivisionByZeroError extends RangeError implements NumrtErrorFields {
  constructor(number: number, errors?: number[], index?: number);
  readonly number: number;
  readonly errors: number[];
  readonly index: number | undefined;
  readonly description: string;
}
/** Error 13: a text that is not a number. */
export declare class TypeMismatchError extends TypeError implements NumrtErrorFields {
  constructor(number: number, errors?: number[], index?: number);
  readonly number: number;
  readonly errors: number[];
  readonly index: number | undefined;
  readonly description: string;
}
export declare const ERROR_CLASSES: Readonly<Record<number, new (number: number, errors?: number[], index?: number) => Error & NumrtErrorFields>>;
/** A fault in an expression given to Runtime.eval (not a runtime error). */
export declare class ExpressionError extends SyntaxError {
  constructor(message: string, expression: string, column: number);
  readonly expression: string;
  readonly column: number;
}
