// A TypeScript program on the package, compiled with `tsc --strict` by the
// npm stage against the declarations the package ships, then run.
import { Currency, DivisionByZeroError, Long, NumrtError, Runtime, Single } from 'numrt';

const rt: Runtime = await Runtime.create({ currencySymbol: '€' });

const sum: number = rt.add(3, 0.5, Number);
const price: Currency = rt.multiply(new Currency('19.99'), new Long(3), Currency);
const third: Single = rt.divide(new Single(1), 3, Single);
const shown: string = rt.renderCurrency(price);
const rounded: Float64Array = rt.round(new Float64Array([2.5, 3.5]), 0, Number);
const when: Date | null = rt.addToDate(new Date(Date.UTC(2000, 0, 1)), 1.5);

let caught = 0;
try {
  rt.divide(1, 0);
} catch (e) {
  if (e instanceof DivisionByZeroError && e instanceof NumrtError) caught = e.number;
}

console.log(JSON.stringify({
  sum,
  price: price.toString(),
  third: third.bits,
  shown,
  rounded: Array.from(rounded),
  when: when?.toISOString(),
  caught,
  evaluated: rt.eval('3 + 0.5'),
}));
rt.close();
