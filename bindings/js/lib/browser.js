// The package's entry for browsers and bundlers: the wasm fetched from
// beside this file (a bundler that follows `new URL(..., import.meta.url)`
// ships it as an asset), or from options.wasmUrl.
import createNumrtModule from './numrt-wasm.js';
import { Runtime as RuntimeBase, loadWasm } from './runtime.js';

export {
  DivisionByZeroError, ERROR_CLASSES, ExpressionError, InvalidArgumentError, NumrtError, OverflowError, TypeMismatchError,
} from './errors.js';
export { Currency, Long, Single } from './values.js';

const modules = new Map();

async function instantiate(url, imports) {
  const response = fetch(url);
  if (typeof WebAssembly.instantiateStreaming === 'function') {
    try {
      return await WebAssembly.instantiateStreaming(response, imports);
    } catch (e) {
      // A server that sends no application/wasm type: read the bytes instead.
      if (!(e instanceof TypeError)) throw e;
    }
  }
  const bytes = await (await fetch(url)).arrayBuffer();
  return WebAssembly.instantiate(bytes, imports);
}

// One module per wasm address; a load that failed is forgotten, so that a
// later create tries again.
function load(url) {
  const key = String(url);
  if (!modules.has(key)) {
    const loading = loadWasm(createNumrtModule, (imports) => instantiate(url, imports));
    modules.set(key, loading);
    loading.catch(() => modules.delete(key));
  }
  return modules.get(key);
}

export class Runtime extends RuntimeBase {
  /** A new instance of the library (runtimes of one wasm address share its module). */
  static create(options = {}) {
    const url = options.wasmUrl ?? new URL('./numrt-wasm.wasm', import.meta.url);
    return RuntimeBase.createWith.call(this, () => load(url), options);
  }
}
