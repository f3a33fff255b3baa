// The package's entry for browsers and bundlers: the wasm fetched from
// beside this file (a bundler that follows `new URL(..., import.meta.url)`
// ships it as an asset), from options.wasmUrl, or taken from
// options.wasmBinary.
import createNumrtModule from './numrt-wasm.js';
import { Runtime as RuntimeBase, loadWasm } from './runtime.js';
import { WASM_FIX, wasmBytes } from './wasm.js';

export {
  DivisionByZeroError, ERROR_CLASSES, ExpressionError, InvalidArgumentError, NumrtError, OverflowError, TypeMismatchError,
} from './errors.js';
export { Currency, Long, Single } from './values.js';

const modules = new Map();

// The address as the page resolves it, so that the message names the file.
function absolute(url) {
  try {
    return new URL(String(url), globalThis.location?.href).href;
  } catch {
    return String(url);
  }
}

// The fetched module, checked: a missing file (a bundle that did not copy
// it) names the address and the fix, not the compiler's "expected magic
// word" about the 404 page it was given.
async function instantiate(url, imports) {
  url = absolute(url);
  let response;
  try {
    response = await fetch(url);
  } catch (e) {
    throw new Error(`numrt: could not fetch the wasm module at ${url} (${e.message}). ${WASM_FIX}`, { cause: e });
  }
  if (!response.ok) {
    throw new Error(`numrt: the wasm module at ${url} could not be loaded (HTTP ${response.status}). ${WASM_FIX}`);
  }
  const type = response.headers.get('content-type') ?? '';
  if (typeof WebAssembly.instantiateStreaming === 'function' && type.startsWith('application/wasm')) {
    try {
      return await WebAssembly.instantiateStreaming(response, imports);
    } catch (e) {
      if (e instanceof WebAssembly.CompileError) throw new Error(`numrt: ${url} is not a wasm module (${e.message}). ${WASM_FIX}`, { cause: e });
      throw e;
    }
  }
  return WebAssembly.instantiate(wasmBytes(new Uint8Array(await response.arrayBuffer()), url), imports);
}

// One module per wasm address; a load that failed is forgotten, so that a
// later create tries again.  Bytes given make a module of their own.
function load(url, binary) {
  if (binary !== undefined) {
    const bytes = wasmBytes(binary, 'wasmBinary');
    return loadWasm(createNumrtModule, (imports) => WebAssembly.instantiate(bytes, imports));
  }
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
    const url = options?.wasmUrl ?? new URL('./numrt-wasm.wasm', import.meta.url);
    return RuntimeBase.createWith.call(this, () => load(url, options?.wasmBinary), options);
  }

  /** Node only: a browser fetches the wasm, which takes a promise. */
  static createSync() {
    throw new TypeError('Runtime.createSync is for node; in a browser use `await Runtime.create()`');
  }
}
