// The package's entry for Node: the wasm read from beside this file, from
// options.wasmUrl (a file path or URL; an http(s) URL is fetched) or taken
// from options.wasmBinary.
import { closeSync, openSync, readFileSync, writeSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';

import createNumrtModule from './numrt-wasm.js';
import { Runtime as RuntimeBase, loadWasm } from './runtime.js';
import { WASM_FIX, loadWasmSync, wasmBytes } from './wasm.js';

export {
  DivisionByZeroError, ERROR_CLASSES, ExpressionError, InvalidArgumentError, NumrtError, OverflowError, TypeMismatchError,
} from './errors.js';
export { Currency, Long, Single } from './values.js';

const beside = new URL('./numrt-wasm.wasm', import.meta.url);

// Where the wasm comes from: a file path, or a URL (file: read, http(s):
// fetched).
function locate(wasmUrl) {
  if (wasmUrl === undefined) return { file: fileURLToPath(beside), shown: fileURLToPath(beside) };
  if (typeof wasmUrl !== 'string' && !(wasmUrl instanceof URL)) {
    throw new TypeError(`Runtime.create: wasmUrl is a string or a URL, not ${typeof wasmUrl}`);
  }
  const text = String(wasmUrl);
  if (/^https?:/i.test(text)) return { url: text, shown: text };
  const file = /^file:/i.test(text) ? fileURLToPath(text) : text;
  return { file, shown: file };
}

function unreadable(where, e) {
  return new Error(`numrt: could not read the wasm module at ${where} (${e.code ?? e.message}). ${WASM_FIX}`, { cause: e });
}

async function bytesOf(options) {
  if (options.wasmBinary !== undefined) return wasmBytes(options.wasmBinary, 'wasmBinary');
  const where = locate(options.wasmUrl);
  if (where.url !== undefined) {
    const response = await fetch(where.url).catch((e) => { throw unreadable(where.shown, e); });
    if (!response.ok) throw new Error(`numrt: the wasm module at ${where.shown} could not be loaded (HTTP ${response.status}). ${WASM_FIX}`);
    return wasmBytes(new Uint8Array(await response.arrayBuffer()), where.shown);
  }
  const data = await readFile(where.file).catch((e) => { throw unreadable(where.shown, e); });
  return wasmBytes(data, where.shown);
}

function bytesOfSync(options) {
  if (options.wasmBinary !== undefined) return wasmBytes(options.wasmBinary, 'wasmBinary');
  const where = locate(options.wasmUrl);
  if (where.url !== undefined) throw new TypeError(`Runtime.createSync reads a file; fetch ${where.shown} with Runtime.create()`);
  let data;
  try {
    data = readFileSync(where.file);
  } catch (e) {
    throw unreadable(where.shown, e);
  }
  return wasmBytes(data, where.shown);
}

// One module per wasm location (the default one for the process); a load
// that failed is forgotten, so that a later create tries again.
const modules = new Map();
const loaded = new Map();

function keyOf(options) {
  if (options.wasmBinary !== undefined) return undefined; // bytes given: a module of their own
  return options.wasmUrl === undefined ? '' : String(options.wasmUrl);
}

function load(options) {
  const key = keyOf(options);
  if (key !== undefined && loaded.has(key)) return Promise.resolve(loaded.get(key));
  if (key !== undefined && modules.has(key)) return modules.get(key);
  const loading = bytesOf(options).then((bytes) =>
    loadWasm(createNumrtModule, (imports) => WebAssembly.instantiate(bytes, imports)));
  if (key !== undefined) {
    modules.set(key, loading);
    loading.then((wasm) => loaded.set(key, wasm), () => modules.delete(key));
  }
  return loading;
}

function loadSync(options) {
  const key = keyOf(options);
  if (key !== undefined && loaded.has(key)) return loaded.get(key);
  const wasm = loadWasmSync(createNumrtModule, bytesOfSync(options));
  if (key !== undefined) loaded.set(key, wasm);
  return wasm;
}

// Recordings to files (Runtime.create({ record: path })): the lines
// buffered, written when 64 KiB are waiting, when the runtime closes and
// when the process exits.  A file that cannot be written is said once on
// standard error, and the calls go on unrecorded.
const openRecordings = new Set();
process.on('exit', () => {
  for (const record of openRecordings) record.close();
});

function fileRecording(path) {
  let fd;
  let failed = false;
  let waiting = '';
  const fail = (e) => {
    if (!failed) process.stderr.write(`numrt_record: cannot write the recording ${path}: ${e.message}; the calls go on unrecorded\n`);
    failed = true;
    waiting = '';
  };
  const flush = () => {
    if (failed || waiting === '') return;
    try {
      writeSync(fd, waiting);
    } catch (e) {
      fail(e);
    }
    waiting = '';
  };
  try {
    fd = openSync(path, 'w');
  } catch (e) {
    fail(e);
  }
  const record = (lines) => {
    if (failed) return;
    waiting += lines;
    if (waiting.length >= 65536) flush();
  };
  record.close = () => {
    flush();
    openRecordings.delete(record);
    if (fd !== undefined) closeSync(fd);
    fd = undefined;
    failed = true;
  };
  openRecordings.add(record);
  return record;
}

function withRecording(options) {
  const record = options?.record;
  if (typeof record !== 'string' && !(record instanceof URL)) return options;
  return { ...options, record: fileRecording(record) };
}

export class Runtime extends RuntimeBase {
  /** record: a path in node (or a function that takes the lines). */
  static recordsToFiles = true;

  /** A new instance of the library (all runtimes of one wasm location share its module). */
  static create(options = {}) {
    return RuntimeBase.createWith.call(this, () => load(options ?? {}), withRecording(options));
  }

  /** The same, at once: the wasm read and compiled synchronously (node only). */
  static createSync(options = {}) {
    return this.createOn(loadSync(options ?? {}), withRecording(options));
  }
}

// The value methods' default runtime, when no runtime was created yet.
Runtime.setDefaultFallback(() => Runtime.makeDefault(loadSync({})));
