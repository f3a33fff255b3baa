// Types of the package's values (the `numrt/values` entry, and re-exported
// by the main entry), and the promotion the operators follow, which gives
// each call's result type from its operand types.
import type { Runtime } from './index.js';

/** A 32-bit signed integer, the host's Long. */
export declare class Long {
  /**
   * A whole number from -2147483648 to 2147483647 (a number, a bigint or a Long).
   * @throws TypeError for another type; RangeError outside the range or for a fraction.
   */
  constructor(value?: number | bigint | Long);
  /** The integer. */
  readonly value: number;
  /** The integer, so that `+long` and `long * 2` are plain numbers. */
  valueOf(): number;
  /** The integer in decimal. */
  toString(): string;
  /** Whether `other` is a Long of the same integer. */
  equals(other: unknown): boolean;
}

/**
 * The methods Currency and Single share: each one slot call on the default
 * runtime (`Runtime.default`: the package's own instance, with the host's
 * default locale), with the library's promotion.  Errors as the Runtime
 * methods named give them (OverflowError, DivisionByZeroError, ...).
 */
interface ValueMethods<K extends TypeCode> {
  /** this + y (Runtime.add, slot 1): Currency with anything is a Currency; Single with a number a number. */
  plus<B extends Scalar>(y: B): Promoted<AddTable, K, CodeOf<B>>;
  /** this - y (Runtime.subtract, slot 3). */
  minus<B extends Scalar>(y: B): Promoted<AddTable, K, CodeOf<B>>;
  /** this * y (Runtime.multiply, slot 5): Currency with Currency or Long is a Currency, with a number a number. */
  times<B extends Scalar>(y: B): Promoted<MultiplyTable, K, CodeOf<B>>;
  /** this / y (Runtime.divide, slot 7): a number, a Single for Single by Single. @throws DivisionByZeroError */
  div<B extends Scalar>(y: B): Promoted<DivideTable, K, CodeOf<B>>;
  /** Whether this = y (Runtime.equal, slot 15). */
  eq(y: Scalar): boolean;
  /** Whether this < y (Runtime.lessThan, slot 17). */
  lt(y: Scalar): boolean;
  /** 0 when this = y (slot 15), -1 when this < y (slot 17), else 1. */
  cmp(y: Scalar): -1 | 0 | 1;
  /** Rounded half to even at `digits` decimals (default 0), in this value's type (Runtime.round, slots 58, 59). */
  round(digits?: number | Long): TypeOfCode<K>;
  /** The text with exactly `digits` decimals (default 0), '.' and no grouping (Runtime.renderNumber, slot 63). */
  toFixed(digits?: number | Long): string;
}

/** An IEEE-754 binary32 value, the host's Single (a decimal text is rounded once, to the nearest). */
export declare class Single {
  /**
   * From a number (rounded to binary32), a decimal text, a bigint, a Long or a Single.
   * @throws TypeError for another type (null, an object) or a text that is no number.
   */
  constructor(value?: number | string | bigint | Long | Single);
  /** The Single of a 32-bit pattern. */
  static fromBits(bits: number): Single;
  /** The bit pattern, an unsigned 32-bit integer. */
  readonly bits: number;
  /** The value as a number (exact: every binary32 is a binary64). */
  valueOf(): number;
  /** The number's shortest JavaScript text. */
  toString(): string;
  /** Whether `other` is a Single of the same bits. */
  equals(other: unknown): boolean;
}
export declare interface Single extends ValueMethods<'S'> {}

/** The host's Currency: a 64-bit count of ten-thousandths (raw 15000n is 1.5). */
export declare class Currency {
  /**
   * From a decimal text with at most four decimals, or a bigint of whole units.
   * @throws TypeError for a number (use Runtime.convert or toCurrency) or a text that is no amount;
   *   RangeError for more than four decimals or beyond the range.
   */
  constructor(value?: string | bigint | Currency);
  /**
   * From the raw count: a bigint, or a number that is a safe integer.
   * @throws RangeError beyond 64 bits, or for a number that is no safe integer.
   */
  static fromRaw(raw: bigint | number): Currency;
  /** The count of ten-thousandths. */
  readonly raw: bigint;
  /** The exact decimal: "-1234.5", "0.0001", "7". */
  toString(): string;
  /** The exact decimal, as toString. */
  toJSON(): string;
  /** The Double the library converts it to (the raw count times 0.0001). */
  valueOf(): number;
  /** Whether `other` is a Currency of the same count. */
  equals(other: unknown): boolean;
}
export declare interface Currency extends ValueMethods<'C'> {}

/**
 * The runtime the value methods call (Runtime.default of the main entry).
 * @throws Error when the main entry was not imported, or in a browser before the first Runtime.create().
 */
export declare function defaultRuntime(): Runtime;

/** A number of the host: a JavaScript number is a Double; a boolean is the host's -1 or 0 as a Long. */
export type Scalar = number | boolean | Long | Single | Currency;
/** The same, under the name the package has used. */
export type Value = Scalar;

/** The library's type codes, as letters: Long, Single, Double, Currency. */
export type TypeCode = 'L' | 'S' | 'D' | 'C';
/** The type code of an operand (a union gives the union of codes). */
export type CodeOf<T> = T extends number ? 'D'
  : T extends boolean ? 'L'
  : T extends Currency ? 'C'
  : T extends Single ? 'S'
  : T extends Long ? 'L'
  : T extends Float64Array ? 'D'
  : T extends Float32Array ? 'S'
  : T extends Int32Array ? 'L'
  : T extends BigInt64Array ? 'C'
  : never;
/** The JavaScript type of a type code. */
export type TypeOfCode<K> = K extends 'L' ? Long : K extends 'S' ? Single : K extends 'D' ? number : K extends 'C' ? Currency : never;
/** The typed array of a type code. */
export type ArrayOfCode<K> = K extends 'L' ? Int32Array : K extends 'S' ? Float32Array : K extends 'D' ? Float64Array : K extends 'C' ? BigInt64Array : never;

/** A promotion table: the working type of each pair (left, right). */
export type PromotionTable = Record<TypeCode, Record<TypeCode, TypeCode>>;
/** add and subtract: Currency wins, Long with Single works in Double. */
export interface AddTable {
  L: { L: 'L'; S: 'D'; D: 'D'; C: 'C' };
  S: { L: 'D'; S: 'S'; D: 'D'; C: 'C' };
  D: { L: 'D'; S: 'D'; D: 'D'; C: 'C' };
  C: { L: 'C'; S: 'C'; D: 'C'; C: 'C' };
}
/** multiply: Currency only with Currency or Long; with a floating type Double. */
export interface MultiplyTable {
  L: { L: 'L'; S: 'D'; D: 'D'; C: 'C' };
  S: { L: 'D'; S: 'S'; D: 'D'; C: 'D' };
  D: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
  C: { L: 'C'; S: 'D'; D: 'D'; C: 'C' };
}
/** divide: Double, except Single by Single. */
export interface DivideTable {
  L: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
  S: { L: 'D'; S: 'S'; D: 'D'; C: 'D' };
  D: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
  C: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
}
/** intDivide and modulo: Long. */
export interface IntDivideTable {
  L: { L: 'L'; S: 'L'; D: 'L'; C: 'L' };
  S: { L: 'L'; S: 'L'; D: 'L'; C: 'L' };
  D: { L: 'L'; S: 'L'; D: 'L'; C: 'L' };
  C: { L: 'L'; S: 'L'; D: 'L'; C: 'L' };
}
/** power: Double. */
export interface PowerTable {
  L: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
  S: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
  D: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
  C: { L: 'D'; S: 'D'; D: 'D'; C: 'D' };
}
/** The result of a scalar pair under a table (unions distribute). */
export type Promoted<T extends PromotionTable, A extends TypeCode, B extends TypeCode> =
  A extends TypeCode ? B extends TypeCode ? TypeOfCode<T[A][B]> : never : never;
/** The working type code of a pair under a table. */
export type WorkingCode<T extends PromotionTable, A extends TypeCode, B extends TypeCode> =
  A extends TypeCode ? B extends TypeCode ? T[A][B] : never : never;
