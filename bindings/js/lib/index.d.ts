// Types of the numrt package (both entries, node and browser, export these).
// A call's result type follows from its operands' types by the library's
// promotion tables (values.d.ts): rt.add(1, 2) is a number, rt.add of two
// Currency values a Currency, a typed array in gives a typed array out.
import type {
  AddTable, ArrayOfCode, CodeOf, DivideTable, IntDivideTable, MultiplyTable, PowerTable, PromotionTable,
  Scalar, TypeCode, TypeOfCode, Value, WorkingCode,
} from './values.js';
import { Currency, Long, Single } from './values.js';

export { Currency, Long, Single } from './values.js';
export type {
  AddTable, ArrayOfCode, CodeOf, DivideTable, IntDivideTable, MultiplyTable, PowerTable, PromotionTable,
  Scalar, TypeCode, TypeOfCode, Value,
} from './values.js';

// Symbol.dispose and Symbol.asyncDispose, for a program whose lib does not
// declare them yet (the declarations merge with the lib's where it does).
declare global {
  interface SymbolConstructor {
    readonly dispose: unique symbol;
    readonly asyncDispose: unique symbol;
  }
}

/** The value types a result can be asked for in: the classes (Number for Double) or their names. */
export type ResultType = typeof Long | typeof Single | typeof Number | typeof Currency |
  'Long' | 'Single' | 'Double' | 'Currency' | 'long' | 'single' | 'double' | 'currency';
/** The typed arrays of bulk work: Double, Single, Long and Currency raw counts. */
export type NumberArray = Float64Array | Float32Array | Int32Array | BigInt64Array;
/** What an operation takes: a scalar, or a typed array for one call per element. */
export type Operand = Scalar | NumberArray;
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
/** What Runtime.eval can give: a number of any type, a truth value, a text, a date (null: the null date), an array, or undefined for an expression of no value. */
export type EvalValue = number | boolean | Long | Single | Currency | string | Date | null | number[] | undefined;

/** The type code a result type names. */
export type ResultCode<R> = R extends typeof Long | 'Long' | 'long' ? 'L'
  : R extends typeof Single | 'Single' | 'single' ? 'S'
  : R extends typeof Number | 'Double' | 'double' ? 'D'
  : R extends typeof Currency | 'Currency' | 'currency' ? 'C'
  : never;
/** true when either operand is a typed array (boolean when that depends). */
type HasArray<A, B = never> = A extends NumberArray ? true : [B] extends [never] ? false : B extends NumberArray ? true : false;
/** A result of type code K, one per element when an operand is an array. */
type Shaped<X, K extends TypeCode> = X extends true ? ArrayOfCode<K> : TypeOfCode<K>;
/** The result of a binary operator under its promotion table. */
export type BinaryResult<T extends PromotionTable, A, B> = Shaped<HasArray<A, B>, WorkingCode<T, CodeOf<A>, CodeOf<B>>>;
/** The result of a call with an explicit result type. */
export type ResultIn<R, A, B = never> = Shaped<HasArray<A, B>, ResultCode<R>>;
/** A comparison: a truth value, or 0/1 per element. */
export type CompareResult<A, B> = HasArray<A, B> extends true ? Uint8Array : HasArray<A, B> extends false ? boolean : boolean | Uint8Array;
/** abs, negate, floor, truncate: the operand's own type, a Long through its Double. */
type OwnCode<K> = K extends 'L' ? 'D' : K extends TypeCode ? K : never;
export type OwnResult<X> = Shaped<HasArray<X>, OwnCode<CodeOf<X>>>;
/** round: the operand's own type, Long included. */
export type RoundResult<X> = Shaped<HasArray<X>, CodeOf<X> & TypeCode>;
/** The elementary functions: Double. */
export type MathResult<X> = Shaped<HasArray<X>, 'D'>;

/** The answer of Runtime.evaluateLine. */
export interface LineAnswer {
  status: 'value' | 'nothing' | 'expression-error' | 'runtime-error' | 'interrupted';
  /** The rendering, as the command prints it. */
  value: string;
  /** The type of the value, as the command names it. */
  type: string;
  /** The bit pattern as `numrt -b` prints it (a Date: its DateSerial's). */
  bits: string;
  /** The runtime error number, else 0. */
  error: number;
  /** For an error, the column (from 1) of the part concerned; 0 when none. */
  column: number;
  /** The error's message, as the command prints it. */
  message: string;
  /** The slot calls made, as `numrt --explain` shows them. */
  trace: string;
  /** A misuse of a host object the reference host saw, if any. */
  hostFault?: string;
}

/** The settings of a new runtime. */
export interface RuntimeOptions {
  /** The locale's decimal separator: one UTF-16 unit (RangeError otherwise); a grouping equal to it warns. */
  decimal?: string;
  /** The locale's grouping separator: one UTF-16 unit (RangeError otherwise). */
  grouping?: string;
  /** The currency symbol: one UTF-16 unit (RangeError otherwise: the library shows no more, and $ for an empty one). */
  currencySymbol?: string;
  /** The currency's decimals. */
  currencyDigits?: number;
  /** Seeds the generator (as seedRandom). */
  seed?: Value;
  /** Where the .wasm is: a URL (the browser fetches it; node fetches http(s) and reads file: URLs) or, in node, a path. Default: beside the module. */
  wasmUrl?: string | URL;
  /** The .wasm's bytes, instead of loading them. */
  wasmBinary?: ArrayBuffer | Uint8Array;
  /**
   * Records every slot call in the recorder's format, which `numrt check`
   * replays: in node a file path (written buffered, at close() and at exit),
   * or a function that receives the lines (the browser's way).
   */
  record?: string | URL | ((lines: string) => void);
}

/**
 * One instance of the library: its random generator and its locale.  Made
 * with `await Runtime.create()` (or `Runtime.createSync()` in node), never
 * with new.  Runtime errors are exceptions: InvalidArgumentError (5),
 * OverflowError (6), DivisionByZeroError (11), TypeMismatchError (13), all
 * NumrtError; a typed-array call stops at the first element that raised one
 * (its `index`).  Arguments of a type the method does not take are
 * TypeErrors naming the method, the argument and what was received.
 */
export declare class Runtime {
  private constructor();
  /**
   * A new instance (runtimes of one wasm share its module).
   * @throws Error naming the address and the fix when the .wasm is missing or is not wasm.
   */
  static create(options?: RuntimeOptions): Promise<Runtime>;
  /** The same at once: node reads and compiles the .wasm synchronously. @throws TypeError in a browser. */
  static createSync(options?: RuntimeOptions): Runtime;
  /** The runtime the value methods of Currency and Single call: the package's own, with the host's default locale; undefined in a browser before the first create. */
  static readonly default: Runtime | undefined;
  /** Destroys the instance (slot 0); later calls throw TypeError. Closing twice is harmless. */
  close(): void;
  /** `using rt = Runtime.createSync()`: closes the runtime. */
  [Symbol.dispose](): void;
  /** `await using rt = await Runtime.create()`: closes the runtime. */
  [Symbol.asyncDispose](): Promise<void>;
  /** Whether close was called. */
  readonly closed: boolean;

  /** The locale's decimal separator the host reports, one UTF-16 unit (a longer or empty one is a RangeError); undefined: it reports none. */
  decimal: string | undefined;
  /** The locale's grouping separator, one UTF-16 unit (a longer or empty one is a RangeError); undefined: none. */
  grouping: string | undefined;
  /** The currency symbol, one UTF-16 unit (a longer or empty one is a RangeError); undefined: none. */
  currencySymbol: string | undefined;
  /** The currency's decimals; undefined: the default (2), as a fresh runtime has. */
  currencyDigits: number | undefined;

  /** a + b (slots 1, 2), in the working type of the add table unless `result` names one. @throws OverflowError */
  add<A extends Operand, B extends Operand>(a: A, b: B, result?: undefined): BinaryResult<AddTable, A, B>;
  add<A extends Operand, B extends Operand, R extends ResultType>(a: A, b: B, result: R): ResultIn<R, A, B>;
  /** a - b (slots 3, 4), as add. @throws OverflowError */
  subtract<A extends Operand, B extends Operand>(a: A, b: B, result?: undefined): BinaryResult<AddTable, A, B>;
  subtract<A extends Operand, B extends Operand, R extends ResultType>(a: A, b: B, result: R): ResultIn<R, A, B>;
  /** a * b (slots 5, 6), in the working type of the multiply table. @throws OverflowError */
  multiply<A extends Operand, B extends Operand>(a: A, b: B, result?: undefined): BinaryResult<MultiplyTable, A, B>;
  multiply<A extends Operand, B extends Operand, R extends ResultType>(a: A, b: B, result: R): ResultIn<R, A, B>;
  /** a / b (slots 7, 8): Double, Single for two Singles. @throws DivisionByZeroError, OverflowError */
  divide<A extends Operand, B extends Operand>(a: A, b: B, result?: undefined): BinaryResult<DivideTable, A, B>;
  divide<A extends Operand, B extends Operand, R extends ResultType>(a: A, b: B, result: R): ResultIn<R, A, B>;
  /** The host's integer division (slots 9, 10): operands rounded half to even to Long, then truncated. @throws DivisionByZeroError */
  intDivide<A extends Operand, B extends Operand>(a: A, b: B, result?: undefined): BinaryResult<IntDivideTable, A, B>;
  intDivide<A extends Operand, B extends Operand, R extends ResultType>(a: A, b: B, result: R): ResultIn<R, A, B>;
  /** The host's a mod b (slots 11, 12): the remainder with the sign of a, in Long. @throws DivisionByZeroError */
  modulo<A extends Operand, B extends Operand>(a: A, b: B, result?: undefined): BinaryResult<IntDivideTable, A, B>;
  modulo<A extends Operand, B extends Operand, R extends ResultType>(a: A, b: B, result: R): ResultIn<R, A, B>;
  /** a ^ b (slots 13, 14), in Double. @throws InvalidArgumentError, OverflowError */
  power<A extends Operand, B extends Operand>(a: A, b: B, result?: undefined): BinaryResult<PowerTable, A, B>;
  power<A extends Operand, B extends Operand, R extends ResultType>(a: A, b: B, result: R): ResultIn<R, A, B>;

  /** a = b (slot 15), in the comparison table's working type. */
  equal<A extends Operand, B extends Operand>(a: A, b: B): CompareResult<A, B>;
  /** a <> b (slot 16). */
  notEqual<A extends Operand, B extends Operand>(a: A, b: B): CompareResult<A, B>;
  /** a < b (slot 17). */
  lessThan<A extends Operand, B extends Operand>(a: A, b: B): CompareResult<A, B>;
  /** a <= b (slot 18). */
  lessOrEqual<A extends Operand, B extends Operand>(a: A, b: B): CompareResult<A, B>;
  /** a > b (slot 19). */
  greaterThan<A extends Operand, B extends Operand>(a: A, b: B): CompareResult<A, B>;
  /** a >= b (slot 20). */
  greaterOrEqual<A extends Operand, B extends Operand>(a: A, b: B): CompareResult<A, B>;

  /** x as the type `to` (slots 21, 22): the raw conversion, not range-checked (1e300 to Long saturates, NaN gives 0). */
  convert<X extends Operand, R extends ResultType>(x: X, to: R): ResultIn<R, X>;
  /** x as a Long, checked as the host's Long(x): @throws OverflowError (6) without a slot call when x does not round to a Long (NaN included). */
  toLong(x: Scalar): Long;
  /** x as a Single, checked: @throws OverflowError (6) for a Double beyond the Single range or NaN. */
  toSingle(x: Scalar): Single;
  /** x as a Currency, checked: @throws OverflowError (6) when x times 10000 is beyond 64 bits (NaN included). */
  toCurrency(x: Scalar): Currency;
  /** x rounded half to even at `digits` decimals (slots 58, 59), by default in x's own type. @throws OverflowError */
  round<X extends Operand>(x: X, digits?: number | Long, result?: undefined): RoundResult<X>;
  round<X extends Operand, R extends ResultType>(x: X, digits: number | Long | undefined, result: R): ResultIn<R, X>;
  /** Sine (slots 37, 38), a Double by default. @throws InvalidArgumentError */
  sin<X extends Operand>(x: X, result?: undefined): MathResult<X>;
  sin<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** Cosine (slots 39, 40). @throws InvalidArgumentError */
  cos<X extends Operand>(x: X, result?: undefined): MathResult<X>;
  cos<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** Tangent (slots 41, 42). @throws InvalidArgumentError */
  tan<X extends Operand>(x: X, result?: undefined): MathResult<X>;
  tan<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** Arctangent (slots 43, 44). */
  atan<X extends Operand>(x: X, result?: undefined): MathResult<X>;
  atan<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** Natural logarithm (slots 45, 46). @throws InvalidArgumentError for x <= 0 */
  log<X extends Operand>(x: X, result?: undefined): MathResult<X>;
  log<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** Exponential (slots 47, 48). @throws OverflowError */
  exp<X extends Operand>(x: X, result?: undefined): MathResult<X>;
  exp<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** Square root (slots 49, 50). @throws InvalidArgumentError for x < 0 */
  sqrt<X extends Operand>(x: X, result?: undefined): MathResult<X>;
  sqrt<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** Absolute value (slots 31, 32), in x's own type (a Long through its Double). @throws OverflowError */
  abs<X extends Operand>(x: X, result?: undefined): OwnResult<X>;
  abs<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** -x (slots 33, 34), as abs. @throws OverflowError */
  negate<X extends Operand>(x: X, result?: undefined): OwnResult<X>;
  negate<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** The greatest whole number not above x (slots 56, 57), as abs. */
  floor<X extends Operand>(x: X, result?: undefined): OwnResult<X>;
  floor<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** x without its fraction (slots 54, 55), as abs. */
  truncate<X extends Operand>(x: X, result?: undefined): OwnResult<X>;
  truncate<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;
  /** -1, 0 or 1 (slots 35, 36), a Long by default. */
  sign<X extends Operand>(x: X, result?: undefined): Shaped<HasArray<X>, 'L'>;
  sign<X extends Operand, R extends ResultType>(x: X, result: R): ResultIn<R, X>;

  /** The host's text of a number or truth value (slot 25); padded: a blank before a non-negative number. @throws OverflowError for a non-finite number */
  toText(x: Scalar, padded?: boolean): string;
  /** x with the locale's separators (slot 63); digits -1: the locale's; flags undefined: the locale's default. @throws OverflowError for a non-finite number */
  renderNumber(x: Scalar, digits?: number | Long, leadingZero?: Flag, parentheses?: Flag, grouping?: Flag): string;
  /** x as a currency amount of the locale (slot 60). @throws OverflowError */
  renderCurrency(x: Scalar, digits?: number | Long, leadingZero?: Flag, parentheses?: Flag, grouping?: Flag): string;
  /** x as a percentage (slot 61). @throws OverflowError */
  renderPercent(x: Scalar, digits?: number | Long, leadingZero?: Flag, parentheses?: Flag, grouping?: Flag): string;
  /** The number a text stands for, with the locale's separators (slots 23, 24), a Double by default. @throws TypeMismatchError, OverflowError */
  parse(text: string, result?: undefined): number;
  parse<R extends ResultType>(text: string, result: R): TypeOfCode<ResultCode<R>>;
  /** Whether parse would read the text (slot 64). */
  textIsNumber(text: string): boolean;
  /** The truth value of a number (slot 62). */
  toBool(x: Scalar): boolean;
  /** The number of a truth value, -1 or 0 (slots 26, 27), a Double by default. */
  fromBool(b: boolean | number, result?: undefined): number;
  fromBool<R extends typeof Single | typeof Number | typeof Currency | 'Single' | 'Double' | 'Currency' | 'single' | 'double' | 'currency'>(
    b: boolean | number, result: R): TypeOfCode<ResultCode<R>>;
  /** The date serial of a date: days since 1899-12-30, the time as a fraction (slots 28, 29). @throws OverflowError */
  dateToNumber(date: DateValue, result?: undefined): number;
  dateToNumber<R extends ResultType>(date: DateValue, result: R): TypeOfCode<ResultCode<R>>;
  /** The date of a date serial (slot 30), as a Date in UTC; null for the null date. @throws OverflowError */
  numberToDate(x: Scalar): Date | null;
  /** A date plus a number of days, either way round (slot 65). @throws OverflowError */
  addToDate(a: DateValue, b: Scalar): Date | null;
  addToDate(a: Scalar, b: DateValue): Date | null;
  /** A date minus a number of days (slot 66). @throws OverflowError */
  subtractFromDate(date: DateValue, x: Scalar): Date | null;
  /** The days between two dates (slot 66). */
  subtractFromDate(date: DateValue, x: DateValue): number;

  /** The next number of the instance's generator, a Single in [0, 1) (slot 51). */
  nextRandom(): Single;
  /** Seeds the generator from the tick count and returns the tick (slot 52). */
  seedRandomFromClock(): number;
  /** Seeds the generator (slot 53); a seed other than a Long goes through the conversion to Long. */
  seedRandom(seed: Scalar): void;

  /** Future value of an annuity (slot 68). @throws InvalidArgumentError */
  fv(rate: Scalar, nper: Scalar, pmt: Scalar, pv?: Scalar, type?: number): number;
  /** Present value of an annuity (slot 76). @throws InvalidArgumentError */
  pv(rate: Scalar, nper: Scalar, pmt: Scalar, fv?: Scalar, type?: number): number;
  /** Payment per period (slot 74). @throws InvalidArgumentError */
  pmt(rate: Scalar, nper: Scalar, pv: Scalar, fv?: Scalar, type?: number): number;
  /** Number of periods (slot 72). @throws InvalidArgumentError */
  nper(rate: Scalar, pmt: Scalar, pv: Scalar, fv?: Scalar, type?: number): number;
  /** Interest part of payment `per` (slot 69). @throws InvalidArgumentError */
  ipmt(rate: Scalar, per: Scalar, nper: Scalar, pv: Scalar, fv?: Scalar, type?: number): number;
  /** Principal part of payment `per` (slot 75). @throws InvalidArgumentError */
  ppmt(rate: Scalar, per: Scalar, nper: Scalar, pv: Scalar, fv?: Scalar, type?: number): number;
  /** Interest rate per period (slot 77). @throws InvalidArgumentError when it does not converge */
  rate(nper: Scalar, pmt: Scalar, pv: Scalar, fv?: Scalar, type?: number, guess?: Scalar): number;
  /** Net present value of cash flows at the ends of periods (slot 73). @throws InvalidArgumentError */
  npv(rate: Scalar, values: Iterable<Scalar> | Float64Array): number;
  /** Internal rate of return of cash flows (slot 70). @throws InvalidArgumentError */
  irr(values: Iterable<Scalar> | Float64Array, guess?: Scalar): number;
  /** Modified internal rate of return (slot 71). @throws InvalidArgumentError, DivisionByZeroError */
  mirr(values: Iterable<Scalar> | Float64Array, financeRate: Scalar, reinvestRate: Scalar): number;
  /** Declining-balance depreciation (slot 67). @throws InvalidArgumentError */
  ddb(cost: Scalar, salvage: Scalar, life: Scalar, period: Scalar, factor?: Scalar): number;
  /** Straight-line depreciation per period (slot 78). @throws DivisionByZeroError */
  sln(cost: Scalar, salvage: Scalar, life: Scalar): number;
  /** Sum-of-years'-digits depreciation (slot 79). @throws InvalidArgumentError */
  syd(cost: Scalar, salvage: Scalar, life: Scalar, period: Scalar): number;
  /** Whether the character (a string of one UTF-16 unit, or the unit's number) is a digit of base 8, 10 or 16 (slot 80). */
  isDigitOfBase(character: string | number, base: number): boolean;

  /** A line of the numrt command's input (expression, assignment, @locale directive) in this runtime's one session, answered as the command shows it. */
  evaluateLine(line: string): LineAnswer;
  /** Evaluates an expression of the numrt command's grammar on this instance: eval('3 + 0.5') is 3.5. @throws ExpressionError, NumrtError */
  eval(expression: string): EvalValue;
}

interface NumrtErrorFields {
  /** The first error number the call raised (the one this exception stands for). */
  readonly number: number;
  /** Every error number the call raised, in order. */
  readonly errors: number[];
  /** The typed-array element whose call raised them; undefined for a scalar call. */
  readonly index: number | undefined;
  /** The wording of the number, as the command gives it. */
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
/** The exception class of each error number the library raises. */
export declare const ERROR_CLASSES: Readonly<Record<number, new (number: number, errors?: number[], index?: number) => Error & NumrtErrorFields>>;
/** A fault in an expression given to Runtime.eval (not a runtime error). */
export declare class ExpressionError extends SyntaxError {
  constructor(message: string, expression: string, column: number);
  readonly expression: string;
  readonly column: number;
}
