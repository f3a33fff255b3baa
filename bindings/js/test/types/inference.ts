// Ordinary code on the package under `tsc --strict`, with no result-type
// arguments: every result type is inferred from the operands by the
// library's promotion, and the lines marked @ts-expect-error must stay
// refused.  The npm stage compiles this file against the installed package
// (the compiled program is not run: tests of the values are the node suite's).
import { Currency, Long, OverflowError, Runtime, Single, type Operand } from 'numrt';
import { Currency as ValuesCurrency } from 'numrt/values';

export async function inference(): Promise<void> {
  await using rt = await Runtime.create();
  using sync = Runtime.createSync();
  const c = new Currency('19.99');

  // Scalars: number with number is a number; Currency wins in add; multiply of Currency by a number is a number.
  const n: number = rt.add(1, 2) * 2;
  const s: number = sync.subtract(n, 0.5);
  const price: Currency = rt.add(c, c);
  const priceAndDouble: Currency = rt.add(c, 1.5);
  const scaled: number = rt.multiply(c, 1.1);
  const total: Currency = rt.multiply(c, new Long(3));
  const third: Single = rt.divide(new Single(1), new Single(3));
  const ratio: number = rt.divide(new Long(1), new Long(3));
  const longSum: Long = rt.add(new Long(1), true);
  const quotient: Long = rt.intDivide(7.5, 2);
  const squared: number = rt.power(c, 2);
  const asked: Single = rt.add(1, 2, Single);
  const askedByName: Currency = rt.multiply(2, 3, 'currency');
  const less: boolean = rt.lessThan(c, 2);

  // Typed arrays in, typed arrays out.
  const doubles: Float64Array = rt.add(new Float64Array([1, 2]), 1);
  const singles: Float32Array = rt.multiply(new Float32Array([1]), new Float32Array([2]));
  const raw: BigInt64Array = rt.add(new BigInt64Array([15000n]), c);
  const flags: Uint8Array = rt.equal(new Int32Array([1]), 1);
  const sines: Float64Array = rt.sin(new Float32Array([0.5]));
  const rounded: Float32Array = rt.round(new Float32Array([2.5]));
  const longs: Int32Array = rt.convert(new Float64Array([1.5]), Long);

  // Unary and conversions.
  const sine: number = rt.sin(c);
  const absolute: Currency = rt.abs(c);
  const absLong: number = rt.abs(new Long(-3));
  const roundedLong: Long = rt.round(new Long(5));
  const sign: Long = rt.sign(-2);
  const checked: Long = rt.toLong(1e9);
  const cur: Currency = rt.toCurrency(1.5);
  const parsed: number = rt.parse('1.5');
  const parsedCurrency: Currency = rt.parse('1.5', Currency);

  // Values chain on the default runtime.
  const chained: Currency = c.plus(1).minus(c).plus(new ValuesCurrency('0.01'));
  const chainedTimes: number = c.times(2.5);
  const order: -1 | 0 | 1 = c.cmp(20);
  const fixed: string = c.round(1).toFixed(2);
  const singleSum: number = new Single(1.5).plus(2);

  // eval gives what an expression can give; narrowing works on it.
  const value = rt.eval('3 + 0.5');
  if (typeof value === 'number') console.log(value * 2);
  else if (value instanceof Currency) console.log(value.raw);

  // A value of a union type gives the union of the results.
  const any: Operand = Math.random() > 0.5 ? 1 : c;
  const either: number | Currency | Float64Array | Float32Array | Int32Array | BigInt64Array = rt.add(any, 1);

  try {
    rt.toLong(1e300);
  } catch (e) {
    if (e instanceof OverflowError) console.log(e.number, e.errors, e.index);
  }

  // @ts-expect-error a Runtime is made by create, not new
  new Runtime();
  // @ts-expect-error a string is no operand
  rt.add('1', 2);
  // @ts-expect-error two Currency add up to a Currency, not a number
  const wrong: number = rt.add(c, c);
  // @ts-expect-error Currency times a number works in Double
  const wrongCurrency: Currency = rt.multiply(c, 1.5);
  // @ts-expect-error a typed array in gives a typed array, not a number
  const notScalar: number = rt.add(new Float64Array(1), 1);
  // @ts-expect-error no such result type
  rt.add(1, 2, 'Integer');
  // @ts-expect-error digits is a number or a Long
  rt.round(1.5, '2');
  // @ts-expect-error a comparison is a truth value
  const count: number = rt.equal(1, 2);
  // @ts-expect-error the checked conversions take scalars
  rt.toLong(new Float64Array(1));
  // @ts-expect-error eval can give a text or undefined, not only a number
  const evaluated: number = rt.eval('1');
  // @ts-expect-error Single times a number is a number
  const singleTimes: Single = new Single(1).times(2);

  console.log(n, s, price, priceAndDouble, scaled, total, third, ratio, longSum, quotient, squared, asked, askedByName, less,
    doubles, singles, raw, flags, sines, rounded, longs, sine, absolute, absLong, roundedLong, sign, checked, cur, parsed,
    parsedCurrency, chained, chainedTimes, order, fixed, singleSum, either, wrong, wrongCurrency, notScalar, count, evaluated, singleTimes);
}
