// The package inside real bundles (built by bundlers/build.mjs into
// NUMRT_JS_BUNDLES, all minified): vite and webpack ship the .wasm
// themselves, esbuild's users copy it; each bundle runs in headless
// Chromium or node and gives the package's own answers, with its error
// classes' names intact.  Without the .wasm the error names the address
// and the fix; a bundle of the values alone carries no .wasm.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync, readdirSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { numrt } from './package.js';

const bundles = process.env.NUMRT_JS_BUNDLES;
const skip = !bundles && 'NUMRT_JS_BUNDLES is not set';
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const fix = /Serve or copy numrt-wasm\.wasm .* wasmUrl .* wasmBinary/;

function serve(dir) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !existsSync(file) || !statSync(file).isFile()) {
      // What a static host sends for a file it does not have.
      response.writeHead(404, { 'content-type': 'text/html' }).end('<!doctype html><title>404</title>');
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const files = (dir) => readdirSync(dir, { recursive: true }).map(String);

function expected() {
  const rt = numrt.Runtime.createSync();
  try {
    return {
      sum: rt.add(0.1, 0.2),
      product: '59.97',
      chained: '3.25',
      sines: Array.from(rt.sin(new Float64Array([0, 1]))),
      errors: [
        { name: 'DivisionByZeroError', text: 'DivisionByZeroError: error 11: division by zero', cls: true },
        { name: 'OverflowError', text: 'OverflowError: error 6: overflow', cls: true },
      ],
    };
  } finally {
    rt.close();
  }
}

test('browser bundles: vite, webpack, esbuild with the .wasm copied; without it, the address and the fix', { skip, timeout: 120_000 }, async () => {
  const { chromium } = await import('playwright-core');
  const chromiumPath = process.env.NUMRT_CHROMIUM ?? execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const browser = await chromium.launch({
    executablePath: chromiumPath,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const run = async (name, page = 'index.html', query = '') => {
    const dir = path.join(bundles, name);
    const server = await serve(dir);
    try {
      const tab = await browser.newPage();
      const base = `http://127.0.0.1:${server.address().port}`;
      await tab.goto(`${base}/${page}${query}`);
      await tab.waitForFunction(() => window.numrtResults !== undefined, null, { timeout: 60_000 });
      const results = await tab.evaluate(() => window.numrtResults);
      await tab.close();
      return { results, base };
    } finally {
      server.close();
    }
  };
  try {
    const want = expected();
    for (const name of ['vite', 'webpack', 'esbuild-copied']) {
      const { results } = await run(name);
      assert.deepEqual(results, want, name);
      assert.equal(files(path.join(bundles, name)).filter((f) => f.endsWith('.wasm')).length, 1, `${name} ships one .wasm`);
    }
    // esbuild without the copy, and a wasmUrl where nothing is.
    const { results: missing, base } = await run('esbuild');
    assert.ok(missing.failed?.includes(`${base}/numrt-wasm.wasm could not be loaded (HTTP 404)`), missing.failed);
    assert.match(missing.failed, fix);
    const { results: elsewhere, base: viteBase } = await run('vite', 'index.html', '?wasmUrl=/nowhere/numrt-wasm.wasm');
    assert.ok(elsewhere.failed?.includes(`${viteBase}/nowhere/numrt-wasm.wasm could not be loaded (HTTP 404)`), elsewhere.failed);
    // The values alone: no .wasm in the bundle, and no wasm loader in its code.
    for (const [name, page] of [['vite-values', 'values.html'], ['esbuild-values', 'index.html']]) {
      const { results } = await run(name, page);
      assert.deepEqual(results, { text: '1234.5', bits: new numrt.Single('0.1').bits }, name);
      const shipped = files(path.join(bundles, name));
      assert.deepEqual(shipped.filter((f) => f.endsWith('.wasm')), [], name);
      const size = shipped.reduce((sum, f) => sum + statSync(path.join(bundles, name, f)).size, 0);
      assert.ok(size < 16_000, `${name}: ${size} bytes`);
    }
  } finally {
    await browser.close();
  }
});

test('esbuild for node: the .wasm beside the bundle or at wasmUrl; missing, the path and the fix', { skip }, () => {
  const node = (name, ...args) => JSON.parse(execFileSync(process.execPath, [path.join(bundles, name, 'app.mjs'), ...args], { encoding: 'utf8' }));
  const want = { sum: 0.30000000000000004, product: '59.97' };
  assert.deepEqual(node('esbuild-node-copied'), want);
  assert.deepEqual(node('esbuild-node', path.join(bundles, 'esbuild-node-copied', 'numrt-wasm.wasm')), want);
  const missing = node('esbuild-node');
  assert.ok(missing.failed?.includes(`${path.join(bundles, 'esbuild-node', 'numrt-wasm.wasm')} (ENOENT)`), missing.failed);
  assert.match(missing.failed, fix);
});
