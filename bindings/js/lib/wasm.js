// The wasm module, shared by the runtimes of one loader: its exports, the
// views of its memory, and what it tells the package when it loads (the
// slot numbers, the promotion masks, the wording of the error numbers).

import { MASKS, SLOT_NAMES } from './layout.js';
import { setDescriptions } from './errors.js';
import { describeValue } from './describe.js';

export class Wasm {
  constructor(module) {
    this.module = module;
    // The wasm's own exports, called directly: the generated loader's
    // wrappers (Module._name) add an apply() to every call, and an optimized
    // build gives the exports short names that only the wrappers know.
    const exports = module.asm ?? {};
    const fn = (name) => {
      const wrapper = module['_' + name];
      const short = /\["asm"\]\["([^"]+)"\]/.exec(String(wrapper))?.[1];
      const f = exports[name] ?? (short !== undefined ? exports[short] : undefined) ?? wrapper;
      if (typeof f !== 'function') throw new Error(`numrt: the wasm module has no ${name}`);
      return f;
    };
    this.create = fn('numrt_js_create');
    this.createRecording = fn('numrt_js_create_recording');
    // A recording runtime's lines (Runtime.create({ record })), handed to its
    // record option; those written while it is being made (runtime 0) to
    // the option of the runtime being made.
    this.recorders = new Map();
    this.recorderBeingMade = undefined;
    module.numrtRecorded = (rt, at, length) => {
      this.fresh();
      const lines = new TextDecoder().decode(this.heapU8.subarray(at, at + length));
      (rt === 0 ? this.recorderBeingMade : this.recorders.get(rt))?.(lines);
    };
    this.destroy = fn('numrt_js_destroy');
    this.exchange = fn('numrt_js_exchange');
    this.errorsAt = fn('numrt_js_errors');
    this.errorCount = fn('numrt_js_error_count');
    this.textInput = fn('numrt_js_text_input');
    this.flows = fn('numrt_js_flows');
    this.arena = fn('numrt_js_arena');
    this.setLocale = fn('numrt_js_set_locale');
    this.getLocale = fn('numrt_js_get_locale');
    this.line = fn('numrt_js_line');
    this.binary = fn('numrt_js_binary');
    this.doubles = fn('numrt_js_doubles');
    this.compare = fn('numrt_js_compare');
    this.unary = fn('numrt_js_unary');
    this.conversionFits = fn('numrt_js_conversion_fits');
    this.round = fn('numrt_js_round');
    this.numberToText = fn('numrt_js_number_to_text');
    this.render = fn('numrt_js_render');
    this.textToNumber = fn('numrt_js_text_to_number');
    this.textIsNumber = fn('numrt_js_text_is_number');
    this.numberToBoolean = fn('numrt_js_number_to_boolean');
    this.booleanToNumber = fn('numrt_js_boolean_to_number');
    this.dateToNumber = fn('numrt_js_date_to_number');
    this.numberToDate = fn('numrt_js_number_to_date');
    this.addToDate = fn('numrt_js_add_to_date');
    this.subtractFromDate = fn('numrt_js_subtract_from_date');
    this.random = fn('numrt_js_random');
    this.finance = fn('numrt_js_finance');
    this.isDigitOfBase = fn('numrt_js_is_digit_of_base');
    this.evaluate = fn('numrt_js_eval');
    this.binaryArray = fn('numrt_js_binary_array');
    this.compareArray = fn('numrt_js_compare_array');
    this.unaryArray = fn('numrt_js_unary_array');
    this.roundArray = fn('numrt_js_round_array');
    this.liveHostObjects = fn('numrt_js_live_host_objects');
    this.hostFaults = fn('numrt_js_host_faults');
    this.hostFailure = fn('numrt_js_host_failure');
    this.heapInUse = fn('numrt_js_heap_in_use');
    this.refresh();

    const slots = this.u32(fn('numrt_js_slots')(), SLOT_NAMES.length + 1);
    if (slots[SLOT_NAMES.length] !== 0xffffffff) throw new Error('numrt: the wasm module lists other slots');
    this.slots = Object.fromEntries(SLOT_NAMES.map((name, i) => [name, slots[i]]));
    const masks = this.u32(fn('numrt_js_promotion_masks')(), MASKS.length);
    this.masks = Object.fromEntries(MASKS.map((name, i) => [name, masks[i]]));
    const describeNumber = fn('numrt_js_error_description');
    const numbers = [];
    for (let p = fn('numrt_js_error_numbers')(); this.i32()[p >> 2] !== 0; p += 4) numbers.push(this.i32()[p >> 2]);
    setDescriptions(numbers.map((n) => [n, this.cString(describeNumber(n))]));
    this.errorNumbers = Object.freeze(numbers);
  }

  // Views of the wasm memory, made again when the memory has grown (the
  // old buffer is then detached and its views are empty).
  refresh() {
    const buffer = this.module.HEAPU8.buffer;
    this.buffer = buffer;
    this.heapU8 = new Uint8Array(buffer);
    this.heapU16 = new Uint16Array(buffer);
    this.heapI32 = new Int32Array(buffer);
    this.heapU32 = new Uint32Array(buffer);
    this.heapF32 = new Float32Array(buffer);
    this.heapF64 = new Float64Array(buffer);
    this.heapI64 = new BigInt64Array(buffer);
  }
  fresh() {
    if (this.heapU8.length === 0) this.refresh();
  }
  i32() {
    this.fresh();
    return this.heapI32;
  }
  u32(address, n) {
    this.fresh();
    return this.heapU32.slice(address >> 2, (address >> 2) + n);
  }
  cString(address) {
    this.fresh();
    let end = address;
    while (this.heapU8[end] !== 0) end++;
    return new TextDecoder().decode(this.heapU8.subarray(address, end));
  }
}

// Instantiates the generated module with the wasm that `instantiate`
// (imports => {instance, module}) gives: the loaders fetch or read it.
export async function loadWasm(factory, instantiate) {
  let failed;
  const failure = new Promise((resolve, reject) => { failed = reject; });
  const module = await Promise.race([
    factory({
      instantiateWasm(imports, receive) {
        instantiate(imports).then((r) => receive(r.instance, r.module), failed);
        return {};
      },
    }),
    failure,
  ]);
  return new Wasm(module);
}

// What a loader says when the wasm it was given is missing or is not wasm:
// the usual cause is a bundle that did not copy the file.
export const WASM_FIX =
  'Serve or copy numrt-wasm.wasm (node_modules/numrt/dist/numrt-wasm.wasm) to that address, ' +
  'or pass its address as Runtime.create({ wasmUrl }) or its bytes as { wasmBinary }.';

const MAGIC = [0x00, 0x61, 0x73, 0x6d];

// The bytes as a Uint8Array, after checking that they start as a wasm
// module does (a server's 404 page or an HTML fallback does not).
export function wasmBytes(data, where) {
  let bytes;
  if (data instanceof Uint8Array) bytes = data;
  else if (data instanceof ArrayBuffer) bytes = new Uint8Array(data);
  else if (ArrayBuffer.isView(data)) bytes = new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
  else throw new TypeError(`numrt: wasmBinary is an ArrayBuffer or a Uint8Array, not ${describeValue(data)}`);
  if (bytes.length < 4 || MAGIC.some((b, i) => bytes[i] !== b)) {
    const start = Array.from(bytes.subarray(0, 4), (b) => b.toString(16).padStart(2, '0')).join(' ');
    throw new Error(`numrt: ${where} is not a wasm module (it starts with ${start || 'nothing'}, not 00 61 73 6d). ${WASM_FIX}`);
  }
  return bytes;
}

// The synchronous form of loadWasm, for bytes at hand: node compiles and
// instantiates them at once, and the generated module then starts before
// its factory returns.
export function loadWasmSync(factory, bytes) {
  let failure;
  const module = {
    instantiateWasm(imports, receive) {
      try {
        const compiled = new WebAssembly.Module(bytes);
        receive(new WebAssembly.Instance(compiled, imports), compiled);
      } catch (e) {
        failure = e;
      }
      return {};
    },
  };
  factory(module).catch(() => {});
  if (failure !== undefined) throw failure;
  if (!module.calledRun) throw new Error('numrt: the wasm module did not start synchronously');
  return new Wasm(module);
}
