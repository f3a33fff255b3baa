// The node program of the esbuild node bundle: prints what it computed,
// or the error's message.  argv[2]: a wasmUrl to pass, if any.
import { Currency, Runtime } from 'numrt';

try {
  const rt = await Runtime.create({ wasmUrl: process.argv[2] });
  const sync = Runtime.createSync({ wasmUrl: process.argv[2] });
  console.log(JSON.stringify({ sum: rt.add(0.1, 0.2), product: String(sync.multiply(new Currency('19.99'), 3, Currency)) }));
  rt.close();
  sync.close();
} catch (e) {
  console.log(JSON.stringify({ failed: e.message }));
}
