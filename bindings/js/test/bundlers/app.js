// The page every browser bundle is built from: the package as an
// application imports it, its results left in window.numrtResults for
// bundlers.test.mjs.  `?wasmUrl=` passes that option on.
import { Currency, DivisionByZeroError, OverflowError, Runtime } from 'numrt';

const out = document.getElementById('out');
try {
  const wasmUrl = new URLSearchParams(location.search).get('wasmUrl') ?? undefined;
  const rt = await Runtime.create({ wasmUrl });
  const errors = [];
  for (const call of [() => rt.divide(1, 0), () => rt.toLong(1e300)]) {
    try {
      call();
    } catch (e) {
      errors.push({ name: e.name, text: String(e), cls: e instanceof DivisionByZeroError || e instanceof OverflowError });
    }
  }
  const results = {
    sum: rt.add(0.1, 0.2),
    product: String(rt.multiply(new Currency('19.99'), 3, Currency)),
    chained: new Currency('1.25').plus(2).toFixed(2),
    sines: Array.from(rt.sin(new Float64Array([0, 1]))),
    errors,
  };
  rt.close();
  window.numrtResults = results;
  out.textContent = JSON.stringify(results, null, 2);
} catch (e) {
  window.numrtResults = { failed: String(e?.message ?? e) };
  out.textContent = `failed: ${e}`;
}
