// Where the value methods of Currency and Single find their runtime: the
// package's entry names it (runtime.js: the default runtime, an instance
// of its own on the first wasm module loaded; node makes one at first
// use).  Until then there is none, and the value modules need no wasm.

let source = () => undefined;

/** The default runtime, or undefined when there is none yet. */
export function currentDefault() {
  return source();
}

/** The package's entry names where the default runtime comes from. */
export function setDefaultSource(where) {
  source = where;
}
