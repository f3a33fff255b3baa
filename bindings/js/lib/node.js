// The package's entry for Node: the wasm read from beside this file.
import { readFile } from 'node:fs/promises';

import createNumrtModule from './numrt-wasm.js';
import { Runtime as RuntimeBase, loadWasm } from './runtime.js';

export {
  DivisionByZeroError, ERROR_CLASSES, ExpressionError, InvalidArgumentError, NumrtError, OverflowError, TypeMismatchError,
} from './errors.js';
export { Currency, Long, Single } from './values.js';

// One module for the process; a load that failed is forgotten, so that a
// later create tries again.
let shared;
function load() {
  if (shared === undefined) {
    shared = readFile(new URL('./numrt-wasm.wasm', import.meta.url)).then((bytes) =>
      loadWasm(createNumrtModule, (imports) => WebAssembly.instantiate(bytes, imports)));
    shared.catch(() => {
      shared = undefined;
    });
  }
  return shared;
}

export class Runtime extends RuntimeBase {
  /** A new instance of the library (all runtimes of a process share one wasm module). */
  static create(options) {
    return RuntimeBase.createWith.call(this, load, options);
  }
}
