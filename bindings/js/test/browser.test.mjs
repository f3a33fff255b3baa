// The installed package in Debian's headless Chromium: a page served from
// 127.0.0.1 imports the browser entry, which fetches the .wasm beside it.
// NUMRT_JS_SCRATCH is the project the tarball was installed into (the npm
// stage makes it and copies test/browser/index.html there); the browser is
// NUMRT_CHROMIUM or chromium on PATH.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createReadStream, existsSync } from 'node:fs';
import { createServer } from 'node:http';
import path from 'node:path';
import { test } from 'node:test';

import { numrt } from './package.js';

const scratch = process.env.NUMRT_JS_SCRATCH;
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json' };

function serve(dir) {
  const server = createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(dir, path.normalize(name === '/' ? '/index.html' : name));
    // Only files below the served folder.
    if (!file.startsWith(dir + path.sep) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
    createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

const chromiumPath = () => process.env.NUMRT_CHROMIUM ?? execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();

test('the package loads and computes in headless Chromium', { skip: !scratch && 'NUMRT_JS_SCRATCH is not set', timeout: 120_000 }, async () => {
  const { chromium } = await import('playwright-core');
  const server = await serve(path.resolve(scratch));
  const browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  try {
    const page = await browser.newPage();
    const messages = [];
    page.on('console', (m) => messages.push(m.text()));
    page.on('pageerror', (e) => messages.push(String(e)));
    await page.goto(`http://127.0.0.1:${server.address().port}/index.html`);
    await page.waitForFunction(() => window.numrtResults !== undefined, null, { timeout: 60_000 });
    const results = await page.evaluate(() => window.numrtResults);
    assert.equal(results.failed, undefined, `${results.failed}\n${messages.join('\n')}`);
    // The same numbers as in Node, bit for bit.
    const rt = await numrt.Runtime.create();
    try {
      assert.equal(results.eval, 3.5);
      assert.ok(Object.is(results.round, rt.round(2.675, 2)));
      assert.equal(results.currency, '($1,234.50)');
      assert.equal(results.product, '59.97');
      assert.deepEqual(results.sines, Array.from(rt.sin(new Float64Array([0, 1]))));
      assert.ok(Object.is(results.irr, rt.irr([-100, 60, 60])));
      assert.deepEqual(results.error, { name: 'DivisionByZeroError', number: 11, range: true, cls: true });
    } finally {
      rt.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
});
