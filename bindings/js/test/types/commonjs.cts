// A CommonJS TypeScript file: its import compiles to require(), which the
// package's `require` condition serves with the CommonJS copy and its
// .d.cts declarations.  The npm stage compiles it and runs it on node with
// --no-experimental-require-module.
import { Currency, OverflowError, Runtime } from 'numrt';
import { Single } from 'numrt/values';

const rt = Runtime.createSync();
const n: number = rt.add(1, 2) * 2;
const c: Currency = rt.add(new Currency('1.25'), 1);
const s: Single = new Single('0.1');
let caught = 0;
try {
  rt.toCurrency(1e300);
} catch (e) {
  if (e instanceof OverflowError) caught = e.number;
}
export function refused(): void {
  // @ts-expect-error a Runtime is made by create, not new
  new Runtime();
}
rt.close();
if (n !== 6 || String(c) !== '2.25' || s.bits !== 0x3dcccccd || caught !== 6) throw new Error(`commonjs.cts: ${n} ${c} ${s.bits} ${caught}`);
console.log('commonjs.cts:', n, String(c), c.toFixed(1), caught);
