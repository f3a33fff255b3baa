// The npm package's benchmark: a call from JavaScript against a plain
// JavaScript function call, the typed-array path against the same slot in
// a wasm loop, and (given the two tables of slot_families.cpp) the wasm
// build's slots against the native build's.  Prints Markdown tables.
//
//   node bench.mjs [--package DIR] [--loop numrt-bench-loop.mjs]
//                  [--native native.tsv --wasm wasm.tsv]
//
// The wasm loop is a module of its own (binary_loop.cpp, which bench.sh
// builds beside the package with the package's flags): the npm package
// carries no benchmark code.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const args = process.argv.slice(2);
const option = (name) => (args.includes(name) ? args[args.indexOf(name) + 1] : undefined);
const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const packageDir = option('--package') ?? path.join(repository, 'build/wasm32-emscripten/bindings/js/package');
const { Runtime } = await import(pathToFileURL(path.join(packageDir, 'dist/node.js')).href);
const loopFile = option('--loop') ?? path.join(repository, 'build/wasm32-emscripten/bindings/js/bench/numrt-bench-loop.mjs');
const createLoop = (await import(pathToFileURL(loopFile).href)).default;
const loop = await createLoop({ wasmBinary: readFileSync(loopFile.replace(/\.mjs$/, '.wasm')) });
// The wide slots of the operators timed (NUMRT_SLOT_ADD_WIDE, ...).
const WIDE_SLOTS = { add: 1, multiply: 5, divide: 7 };

// The same slot over the same Doubles in the loop module's plain loop.
function wasmLoop(name, a, b) {
  const n = a.length;
  const base = loop._numrt_bench_operands(n) >> 3;
  const heap = new Float64Array(loop.HEAPU8.buffer);
  heap.set(a, base);
  heap.set(b, base + n);
  const t0 = performance.now();
  loop._numrt_bench_binary_loop(WIDE_SLOTS[name], n);
  return { ms: performance.now() - t0 };
}

// Best of fifteen rounds, in ns per call (the machine is shared: the
// fastest round is the one least disturbed).
function best(calls, round) {
  let min = Infinity;
  for (let r = 0; r < 15; r++) {
    const t0 = performance.now();
    round();
    min = Math.min(min, ((performance.now() - t0) * 1e6) / calls);
  }
  return min;
}

const rt = await Runtime.create();
const N = 1_000_000;
const xs = new Float64Array(1024).map((_, i) => (i - 512) * 1.25 + 0.5);
let sink = 0;

// A plain JavaScript function of the same shape.  The loops keep their sums
// in locals: a sum in a module variable costs more than the call itself.
function plainAdd(a, b) {
  return a + b;
}
const plainNs = best(N, () => {
  let sum = 0;
  for (let i = 0; i < N; i++) sum += plainAdd(xs[i & 1023], 0.5);
  sink += sum;
});
const callNs = best(N, () => {
  let sum = 0;
  for (let i = 0; i < N; i++) sum += rt.add(xs[i & 1023], 0.5);
  sink += sum;
});
const big = Float64Array.from({ length: N }, (_, i) => xs[i & 1023]);
const halves = new Float64Array(N).fill(0.5);
const loopNs = (name) => {
  let min = Infinity;
  for (let r = 0; r < 15; r++) min = Math.min(min, (wasmLoop(name, big, halves).ms * 1e6) / N);
  return min;
};
const slotNs = loopNs('add');

const rows = [];
rows.push('| call | ns per call | against a plain JS call |', '|---|---:|---:|');
rows.push(`| plain JS function \`plainAdd(x, 0.5)\` | ${plainNs.toFixed(1)} | 1.0× |`);
rows.push(`| \`rt.add(x, 0.5)\` (Double + Double) | ${callNs.toFixed(1)} | ${(callNs / plainNs).toFixed(1)}× |`);
rows.push(`| of which the slot itself (the same slot in a wasm loop) | ${slotNs.toFixed(1)} | ${(slotNs / plainNs).toFixed(1)}× |`);
rows.push(`| of which the crossing (JS → the wasm host → the slot, and back) | ${(callNs - slotNs).toFixed(1)} | ${((callNs - slotNs) / plainNs).toFixed(1)}× |`);
console.log('### A scalar call from JavaScript\n');
console.log(rows.join('\n'));

const arrays = ['| slot over 1,000,000 Doubles | typed-array path (ns/element) | wasm loop (ns/element) | ratio |', '|---|---:|---:|---:|'];
for (const name of ['add', 'multiply', 'divide']) {
  // Interleaved rounds, so that both see the same disturbance.
  let typed = Infinity;
  let loop = Infinity;
  for (let r = 0; r < 15; r++) {
    const t0 = performance.now();
    sink += rt[name](big, halves)[7];
    typed = Math.min(typed, ((performance.now() - t0) * 1e6) / N);
    loop = Math.min(loop, (wasmLoop(name, big, halves).ms * 1e6) / N);
  }
  arrays.push(`| \`rt.${name}(Float64Array, Float64Array)\` | ${typed.toFixed(1)} | ${loop.toFixed(1)} | ${(typed / loop).toFixed(2)}× |`);
}
console.log('\n### The typed-array path against the same slot in a wasm loop\n');
console.log(arrays.join('\n'));
rt.close();

const nativeFile = option('--native');
const wasmFile = option('--wasm');
if (nativeFile && wasmFile) {
  const read = (file) => new Map(readFileSync(file, 'utf8').trim().split('\n').map((l) => l.split('\t')).map(([family, name, ns]) => [`${family}\t${name}`, Number(ns)]));
  const native = read(nativeFile);
  const wasm = read(wasmFile);
  const families = [...new Set([...native.keys()].map((k) => k.split('\t')[0]))];
  console.log('\n### The wasm build against the native build (ns per slot call, best of five)\n');
  for (const family of families) {
    console.log(`\n${family}:\n`);
    console.log('| slot call | native | wasm | wasm / native |\n|---|---:|---:|---:|');
    for (const [key, n] of native) {
      if (!key.startsWith(family + '\t')) continue;
      const w = wasm.get(key);
      console.log(`| ${key.split('\t')[1]} | ${n.toFixed(1)} | ${w.toFixed(1)} | ${(w / n).toFixed(2)}× |`);
    }
  }
}
if (sink === 42) console.log(''); // keeps the results alive
