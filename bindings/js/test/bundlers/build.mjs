// Builds the package into an application with each bundler, as their users
// do, every bundle minified:
//   vite (index.html, values.html), webpack (app.js), esbuild for the
//   browser (app.js, values-app.js) and for node (node-app.js).
// esbuild does not follow `new URL('./numrt-wasm.wasm', import.meta.url)`:
// its users copy the .wasm beside the bundle, as the README says, and so
// does this script, into a second folder (the first shows the error
// without it).
//   node build.mjs SOURCES OUT    (SOURCES: these files, in a project where numrt is installed)
import { copyFileSync, mkdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

import * as esbuild from 'esbuild';
import { build as vite } from 'vite';
import webpack from 'webpack';

const [sources, out] = process.argv.slice(2).map((p) => path.resolve(p));
rmSync(out, { recursive: true, force: true });
const wasm = createRequire(path.join(sources, 'x.js')).resolve('numrt/numrt-wasm.wasm');
const page = (script) => readFileSync(path.join(sources, 'index.html'), 'utf8').replace('./app.js', script);

await vite({
  root: sources,
  logLevel: 'warn',
  build: { outDir: path.join(out, 'vite'), emptyOutDir: true, rollupOptions: { input: [path.join(sources, 'index.html')] } },
});
await vite({
  root: sources,
  logLevel: 'warn',
  build: { outDir: path.join(out, 'vite-values'), emptyOutDir: true, rollupOptions: { input: [path.join(sources, 'values.html')] } },
});

for (const [name, entry] of [['esbuild', 'app.js'], ['esbuild-values', 'values-app.js']]) {
  await esbuild.build({
    entryPoints: [path.join(sources, entry)],
    bundle: true,
    minify: true,
    format: 'esm',
    platform: 'browser',
    outfile: path.join(out, name, 'bundle.js'),
    logLevel: 'warning',
  });
  writeFileSync(path.join(out, name, 'index.html'), page('./bundle.js'));
}
mkdirSync(path.join(out, 'esbuild-copied'));
for (const f of ['bundle.js', 'index.html']) copyFileSync(path.join(out, 'esbuild', f), path.join(out, 'esbuild-copied', f));
copyFileSync(wasm, path.join(out, 'esbuild-copied', 'numrt-wasm.wasm'));

await esbuild.build({
  entryPoints: [path.join(sources, 'node-app.js')],
  bundle: true,
  minify: true,
  format: 'esm',
  platform: 'node',
  outfile: path.join(out, 'esbuild-node', 'app.mjs'),
  logLevel: 'warning',
});
mkdirSync(path.join(out, 'esbuild-node-copied'));
copyFileSync(path.join(out, 'esbuild-node', 'app.mjs'), path.join(out, 'esbuild-node-copied', 'app.mjs'));
copyFileSync(wasm, path.join(out, 'esbuild-node-copied', 'numrt-wasm.wasm'));

const stats = await new Promise((resolve, reject) => {
  webpack({
    mode: 'production',
    context: sources,
    entry: './app.js',
    experiments: { outputModule: true },
    output: { path: path.join(out, 'webpack'), filename: 'bundle.js', module: true, publicPath: 'auto' },
    performance: { hints: false },
  }, (e, s) => (e ? reject(e) : resolve(s)));
});
if (stats.hasErrors()) throw new Error(stats.toString('errors-only'));
writeFileSync(path.join(out, 'webpack', 'index.html'), page('./bundle.js'));
console.log('bundles built in', out);
