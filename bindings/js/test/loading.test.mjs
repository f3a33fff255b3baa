// Where the wasm comes from: beside the entry, a wasmUrl (honoured by the
// node entry too), wasmBinary, or synchronously with createSync; and what
// a missing or wrong file says (the address and the fix, not the
// compiler's "expected magic word").
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { pathToFileURL } from 'node:url';

import { numrt, packageDir } from './package.js';

const { Runtime } = numrt;
const wasmFile = path.join(packageDir, 'dist/numrt-wasm.wasm');
const fix = /Serve or copy numrt-wasm\.wasm .* wasmUrl .* wasmBinary/;

test('createSync gives a working runtime at once, with its options', () => {
  const rt = Runtime.createSync({ decimal: ',', grouping: '.' });
  try {
    assert.equal(rt.add(0.1, 0.2), 0.30000000000000004);
    assert.equal(rt.renderNumber(1234.5, 1), '1.234,5');
  } finally {
    rt.close();
  }
});

test('node takes wasmUrl (a path or a file URL) and wasmBinary', async () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'numrt-wasm-'));
  try {
    const copy = path.join(dir, 'copy.wasm');
    writeFileSync(copy, readFileSync(wasmFile));
    const bytes = readFileSync(wasmFile);
    const made = [
      await Runtime.create({ wasmUrl: copy }),
      await Runtime.create({ wasmUrl: pathToFileURL(copy) }),
      await Runtime.create({ wasmBinary: bytes }),
      Runtime.createSync({ wasmUrl: copy }),
      Runtime.createSync({ wasmBinary: new Uint8Array(bytes).buffer }),
    ];
    for (const rt of made) {
      assert.equal(rt.multiply(3, 0.1), 0.30000000000000004);
      rt.close();
    }
  } finally {
    rmSync(dir, { recursive: true });
  }
});

test('a missing or wrong wasm names where it looked and the fix', async () => {
  const dir = mkdtempSync(path.join(os.tmpdir(), 'numrt-wasm-'));
  try {
    const missing = path.join(dir, 'missing.wasm');
    const page = path.join(dir, 'page.wasm');
    writeFileSync(page, '<!doctype html><title>Not found</title>');
    const cases = [
      [{ wasmUrl: missing }, new RegExp(`${missing.replace(/[.\\]/g, '\\$&')} \\(ENOENT\\)`)],
      [{ wasmUrl: page }, /page\.wasm is not a wasm module \(it starts with 3c 21 64 6f, not 00 61 73 6d\)/],
      [{ wasmBinary: new Uint8Array([1, 2, 3]) }, /wasmBinary is not a wasm module/],
    ];
    for (const [options, message] of cases) {
      await assert.rejects(Runtime.create(options), (e) => message.test(e.message) && fix.test(e.message), String(message));
      assert.throws(() => Runtime.createSync(options), (e) => message.test(e.message) && fix.test(e.message), String(message));
    }
    // A failed load is forgotten: the same address works once the file is there.
    writeFileSync(missing, readFileSync(wasmFile));
    const rt = await Runtime.create({ wasmUrl: missing });
    rt.close();
  } finally {
    rmSync(dir, { recursive: true });
  }
});

test('the browser entry checks what it fetched: a 404 or a page names the URL and the fix', async () => {
  const browser = await import(pathToFileURL(path.join(packageDir, 'dist/browser.js')).href);
  const server = createServer((request, response) => {
    if (request.url === '/numrt-wasm.wasm') response.writeHead(200, { 'content-type': 'application/wasm' }).end(readFileSync(wasmFile));
    else if (request.url === '/page.wasm') response.writeHead(200, { 'content-type': 'text/html' }).end('not found, but a page');
    else response.writeHead(404).end('not found');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  try {
    await assert.rejects(browser.Runtime.create({ wasmUrl: `${base}/gone.wasm` }),
      (e) => e.message.includes(`${base}/gone.wasm could not be loaded (HTTP 404)`) && fix.test(e.message));
    await assert.rejects(browser.Runtime.create({ wasmUrl: `${base}/page.wasm` }),
      (e) => e.message.includes(`${base}/page.wasm is not a wasm module (it starts with 6e 6f 74 20`) && fix.test(e.message));
    const rt = await browser.Runtime.create({ wasmUrl: `${base}/numrt-wasm.wasm` });
    assert.equal(rt.divide(1, 3), 1 / 3);
    rt.close();
    const fromBytes = await browser.Runtime.create({ wasmBinary: readFileSync(wasmFile) });
    assert.equal(fromBytes.add(1, 2), 3);
    fromBytes.close();
  } finally {
    server.close();
  }
});
