// The typed-array path: one wasm loop per chunk of elements, never one
// JavaScript call per element.  The functions take the runtime's exchange
// record (see exchange.js).

import { BINARY_MASK, BOOLEAN, DOUBLE, LONG, typeWord, workingType } from './layout.js';
import {
  ARRAY_OF_TYPE, arrayType, check, elementSize, isArray, place, put, resultType, typeOf,
} from './exchange.js';

// Elements per wasm loop of the typed arrays (32 KiB of Doubles).
const CHUNK = 4096;

// Runs one wasm loop per chunk of elements: the chunk's operands are
// copied into the runtime's arena (a scalar operand once, as one value for
// every element: stride 0), the loop makes the slot calls, and the
// results are copied out.  Chunks small enough for the processor's cache
// keep the copies cheap and the arena small whatever the arrays' length.
function arrayCall(x, operands, resultType, resultSize, call) {
  const n = operands.reduce((len, o) => (o.array ? (len < 0 ? o.value.length : len) : len), -1);
  for (const o of operands) {
    if (o.array && o.value.length !== n) throw new RangeError(`the arrays differ in length: ${n} and ${o.value.length}`);
  }
  const chunk = Math.min(n, CHUNK);
  const round8 = (v) => (v + 7) & ~7;
  const sizes = operands.map((o) => (o.array ? chunk : 1) * elementSize(o.type));
  const total = sizes.reduce((sum, v) => sum + round8(v), 0) + round8(chunk * resultSize);
  const w = x.wasm;
  const base = w.arena(x.pointer, total);
  w.fresh();
  let at = base;
  const addresses = operands.map((o, i) => {
    const address = at;
    if (!o.array) {
      put(x, 0, o.value, o.type);
      w.heapU8.copyWithin(address, x.x8 * 8, x.x8 * 8 + elementSize(o.type));
    }
    at += round8(sizes[i]);
    return address;
  });
  const outAddress = at;
  const Result = resultType === BOOLEAN ? Uint8Array : ARRAY_OF_TYPE[resultType];
  const result = new Result(n);
  for (let start = 0; start < n; start += chunk) {
    const m = Math.min(chunk, n - start);
    w.fresh();
    operands.forEach((o, i) => {
      if (!o.array) return;
      const size = elementSize(o.type);
      w.heapU8.set(new Uint8Array(o.value.buffer, o.value.byteOffset + start * size, m * size), addresses[i]);
    });
    const index = call(addresses, outAddress, m);
    // A loop stops at the first element whose call raised an error; the
    // host's list then holds that element's errors.
    if (index >= 0) check(x, w.errorCount(x.pointer), start + index);
    w.fresh();
    result.set(new Result(w.buffer, outAddress, m), start);
  }
  return result;
}

function operand(value, where, arg) {
  if (isArray(value)) {
    const type = arrayType(value);
    if (type < 0) throw new TypeError(`${place(where, arg)} is a Float64Array, Float32Array, Int32Array or BigInt64Array (Currency raw counts), not a ${value.constructor?.name ?? 'typed array'}`);
    return { array: true, value, type };
  }
  return { array: false, value, type: typeOf(value, where, arg) };
}

export function binaryArray(x, name, a, b, result) {
  const l = operand(a, name, 'a');
  const r = operand(b, name, 'b');
  const type = result === undefined ? workingType(x.wasm.masks[BINARY_MASK[name]], l.type, r.type) : resultType(result, name, 'result');
  const tw = typeWord(l.type, r.type, type);
  return arrayCall(x, [l, r], type, elementSize(type), ([pa, pb], out, n) =>
    x.wasm.binaryArray(x.pointer, x.wasm.slots[name], tw, pa, l.array ? 1 : 0, pb, r.array ? 1 : 0, out, n));
}

export function compareArray(x, name, a, b) {
  const l = operand(a, name, 'a');
  const r = operand(b, name, 'b');
  const tw = typeWord(l.type, r.type, BOOLEAN);
  return arrayCall(x, [l, r], BOOLEAN, 1, ([pa, pb], out, n) =>
    x.wasm.compareArray(x.pointer, x.wasm.slots[name], tw, pa, l.array ? 1 : 0, pb, r.array ? 1 : 0, out, n));
}

export function unaryArray(x, name, value, ownType, result) {
  let o = operand(value, name, 'x');
  if (ownType && o.type === LONG) o = { array: true, value: Float64Array.from(o.value), type: DOUBLE };
  const type = result === undefined ? (ownType ? o.type : name === 'sign' ? LONG : DOUBLE) : resultType(result, name, 'result');
  const tw = typeWord(o.type, 0, type);
  return arrayCall(x, [o], type, elementSize(type), ([px], out, n) =>
    x.wasm.unaryArray(x.pointer, x.wasm.slots[name], tw, px, out, n));
}

// Rounded half to even at `digits` decimals (a whole number already
// checked); by default in the array's own type.
export function roundArray(x, digits, value, result) {
  let o = operand(value, 'Runtime.round: x');
  const type = result === undefined ? o.type : resultType(result, 'Runtime.round: result');
  if (o.type === LONG && type !== LONG) o = { array: true, value: Float64Array.from(o.value), type: DOUBLE };
  const tw = typeWord(o.type, 0, type);
  return arrayCall(x, [o], type, elementSize(type), ([px], out, n) => x.wasm.roundArray(x.pointer, digits, tw, px, out, n));
}
