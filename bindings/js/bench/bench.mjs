// The npm package's benchmark: a call from JavaScript against a plain
// JavaScript function call and against the bare exports under it, the
// typed-array path against the same slot in a wasm loop, and (given the
// tables of slot_families.cpp) the wasm build's slots against the native
// build's.  Prints Markdown tables, and last the speed targets, each met or
// not.
//
//   node bench.mjs [--package DIR] [--loop numrt-bench-loop.mjs]
//                  [--native native1.tsv,... --wasm wasm1.tsv,...]
//
// The wasm loop is a module of its own (binary_loop.cpp, which bench.sh
// builds beside the package with the package's flags): the npm package
// carries no benchmark code.
import { readFileSync } from 'node:fs';
import { PerformanceObserver } from 'node:perf_hooks';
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

// The package's own module, loaded once here so that the runtime and the
// bare exports timed beside it are the same code: `rt.add`, the export it
// calls (numrt_js_doubles, on an instance of its own) and an export that
// does next to nothing (numrt_js_host_faults: the length of a vector).
const dist = path.join(packageDir, 'dist');
const { loadWasm } = await import(pathToFileURL(path.join(dist, 'wasm.js')).href);
const createModule = (await import(pathToFileURL(path.join(dist, 'numrt-wasm.js')).href)).default;
const bytes = readFileSync(path.join(dist, 'numrt-wasm.wasm'));
const wasm = await loadWasm(createModule, (imports) => WebAssembly.instantiate(bytes, imports));
const rt = Runtime.createOn(wasm);
const bare = wasm.create();
const N = 1_000_000;
const xs = new Float64Array(1024).map((_, i) => (i - 512) * 1.25 + 0.5);
let sink = 0;

// A plain JavaScript function of the same shape.  The loops keep their sums
// in locals: a sum in a module variable costs more than the call itself.
function plainAdd(a, b) {
  return a + b;
}
const big = Float64Array.from({ length: N }, (_, i) => xs[i & 1023]);
const halves = new Float64Array(N).fill(0.5);
const doubles = wasm.doubles;
const nearlyEmpty = wasm.hostFaults;
const addSlot = wasm.slots.add;
const timed = {
  plain() {
    let sum = 0;
    for (let i = 0; i < N; i++) sum += plainAdd(xs[i & 1023], 0.5);
    sink += sum;
  },
  call() {
    let sum = 0;
    for (let i = 0; i < N; i++) sum += rt.add(xs[i & 1023], 0.5);
    sink += sum;
  },
  bare() {
    let sum = 0;
    for (let i = 0; i < N; i++) sum += doubles(bare, addSlot, xs[i & 1023], 0.5);
    sink += sum;
  },
  empty() {
    let sum = 0;
    for (let i = 0; i < N; i++) sum += nearlyEmpty(bare);
    sink += sum;
  },
};
// Fifteen interleaved rounds, the best of each (the machine is shared: the
// fastest round is the one least disturbed, and every measure sees the same
// disturbance); the wasm loop times itself.
const ns = { plain: Infinity, call: Infinity, bare: Infinity, empty: Infinity, slot: Infinity };
for (let r = 0; r < 15; r++) {
  for (const [name, round] of Object.entries(timed)) {
    const t0 = performance.now();
    round();
    ns[name] = Math.min(ns[name], ((performance.now() - t0) * 1e6) / N);
  }
  ns.slot = Math.min(ns.slot, (wasmLoop('add', big, halves).ms * 1e6) / N);
}
wasm.destroy(bare);

// No allocation per call: a Double that crossed boxed, or any object made
// per call, would fill the young generation many times over in ten million
// calls, and each time V8 collects it.
let collections = 0;
const gcWatch = new PerformanceObserver((list) => {
  collections += list.getEntries().length;
});
gcWatch.observe({ entryTypes: ['gc'] });
for (let r = 0; r < 10; r++) timed.call();
await new Promise((resolve) => setTimeout(resolve, 100)); // the observer reports asynchronously
gcWatch.disconnect();

// The targets: the JavaScript side of a call (rt.add minus the bare export)
// and the crossing (the bare export minus the slot in a wasm loop).
const targets = [];
const judged = (value, goal, unit) => `${value.toFixed(2)}${unit} | ≤ ${goal}${unit} | ${value <= goal ? 'met' : 'not met'}`;
targets.push(`| JavaScript side of a call: \`rt.add\` − the bare export | ${judged(ns.call - ns.bare, 2, ' ns')} |`);
targets.push(`| crossing: the bare export − the slot in a wasm loop | ${judged(ns.bare - ns.slot, 4, ' ns')} |`);

const rows = [];
rows.push('| call | ns per call | against a plain JS call |', '|---|---:|---:|');
const row = (what, v) => rows.push(`| ${what} | ${v.toFixed(1)} | ${(v / ns.plain).toFixed(1)}× |`);
row('plain JS function `plainAdd(x, 0.5)`', ns.plain);
row('`rt.add(x, 0.5)` (Double + Double)', ns.call);
row('the bare export it calls, `numrt_js_doubles(rt, slot, x, 0.5)`', ns.bare);
row('an export that does next to nothing, `numrt_js_host_faults(rt)`', ns.empty);
row('the same slot in a wasm loop (per element)', ns.slot);
console.log('### A scalar call from JavaScript\n');
console.log(rows.join('\n'));
console.log(`\nGarbage collections during ${(10 * N).toLocaleString('en')} more calls of \`rt.add\`: ${collections}.`);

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

// The slot tables: each of --native and --wasm names one or more files
// (comma-separated) of slot_families.cpp's rows, and each row is the best of
// them.  A row whose name says "(not a slot)" is a yardstick, not judged.
const nativeFiles = option('--native');
const wasmFiles = option('--wasm');
if (nativeFiles && wasmFiles) {
  const read = (files) => {
    const best = new Map();
    for (const file of files.split(',')) {
      for (const line of readFileSync(file, 'utf8').trim().split('\n')) {
        const [family, name, value] = line.split('\t');
        const key = `${family}\t${name}`;
        best.set(key, Math.min(best.get(key) ?? Infinity, Number(value)));
      }
    }
    return best;
  };
  const native = read(nativeFiles);
  const wasmRows = read(wasmFiles);
  // The ratio each row must keep to (none: no target).
  const goal = (family, name) => {
    if (name.includes('(not a slot)')) return undefined;
    if (family === 'arithmetic') return /^(Add|Multiply|Divide) Double.Double$/.test(name) ? 2.5 : undefined;
    return { text: 2, math: 1.3, finance: 1.3 }[family];
  };
  const families = [...new Set([...native.keys()].map((k) => k.split('\t')[0]))];
  const runs = nativeFiles.split(',').length;
  console.log(`\n### The wasm build against the native build (ns per slot call, best of ${runs} runs of best of five)\n`);
  const worst = new Map();
  for (const family of families) {
    console.log(`\n${family}:\n`);
    console.log('| slot call | native | wasm | wasm / native | target |\n|---|---:|---:|---:|---|');
    for (const [key, n] of native) {
      const [f, name] = key.split('\t');
      if (f !== family) continue;
      const w = wasmRows.get(key);
      const ratio = w / n;
      const g = goal(family, name);
      const verdict = g === undefined ? '' : `≤ ${g}×: ${ratio <= g ? 'met' : 'not met'}`;
      console.log(`| ${name} | ${n.toFixed(1)} | ${w.toFixed(1)} | ${ratio.toFixed(2)}× | ${verdict} |`);
      if (g !== undefined) {
        const label = family === 'arithmetic' ? 'Double add, multiply, divide' : `every ${family} slot`;
        const was = worst.get(label);
        if (was === undefined || ratio > was.ratio) worst.set(label, { ratio, goal: g, name });
      }
    }
  }
  for (const [label, { ratio, goal: g, name }] of worst) {
    targets.push(`| ${label}: the highest wasm / native (${name}) | ${judged(ratio, g, '×')} |`);
  }
}
console.log('\n### The targets\n');
console.log(['| measure | measured | target | |', '|---|---:|---:|---|', ...targets].join('\n'));
if (sink === 42) console.log(''); // keeps the results alive
