// End-to-end test of the page in Debian's headless Chromium, driven through
// chromedriver's WebDriver protocol (plain HTTP, no client library).  The
// page is served from the build's web/ folder (NUMRT_WEB_DIR) by a small
// server on 127.0.0.1; nothing leaves the machine.
//   NUMRT_WEB_DIR=build/wasm32-emscripten/web node --test web/tests/page.test.mjs
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { createServer as createNetServer } from 'node:net';
import { mkdtempSync, readFileSync, rmSync, writeFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, normalize, extname, sep } from 'node:path';

const webDir = process.env.NUMRT_WEB_DIR;
const chromium = process.env.NUMRT_CHROMIUM || '/usr/bin/chromium';
const chromedriver = process.env.NUMRT_CHROMEDRIVER || '/usr/bin/chromedriver';
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };

let server, pageUrl, driver, driverUrl, session, profile;

function freePort() {
  return new Promise((resolve, reject) => {
    const s = createNetServer();
    s.once('error', reject);
    s.listen(0, '127.0.0.1', () => { const { port } = s.address(); s.close(() => resolve(port)); });
  });
}

// Serves the files of webDir and nothing else: no path leaves the folder.
function serve() {
  const root = normalize(webDir + sep);
  return new Promise((resolve) => {
    server = createServer((req, res) => {
      const path = normalize(join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
      const file = path.endsWith(sep) ? join(path, 'index.html') : path;
      if (!file.startsWith(root) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
      res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
      res.end(readFileSync(file));
    });
    server.listen(0, '127.0.0.1', () => resolve(`http://127.0.0.1:${server.address().port}/`));
  });
}

async function call(method, path, body) {
  const res = await fetch(driverUrl + path, {
    method, headers: { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(60000),
  });
  const answer = await res.json();
  if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(answer.value)}`);
  return answer.value;
}

const script = (source, args = []) => call('POST', `/session/${session}/execute/sync`, { script: source, args });

async function waitFor(what, predicate, seconds = 60) {
  const end = Date.now() + seconds * 1000;
  for (;;) {
    const value = await predicate();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// Types the expression as a person would, presses the button, and reads the
// page once the evaluation count moves on.
async function evaluate(expression) {
  const input = await call('POST', `/session/${session}/element`, { using: 'css selector', value: '#expression' });
  const inputId = Object.values(input)[0];
  await call('POST', `/session/${session}/element/${inputId}/clear`, {});
  await call('POST', `/session/${session}/element/${inputId}/value`, { text: expression });
  const before = Number(await script('return document.body.dataset.evaluations || 0'));
  const button = await call('POST', `/session/${session}/element`, { using: 'css selector', value: '#evaluate' });
  await call('POST', `/session/${session}/element/${Object.values(button)[0]}/click`, {});
  await waitFor(`the evaluation of ${expression}`, async () =>
    Number(await script('return document.body.dataset.evaluations || 0')) > before);
  return script(`const t = (id) => document.getElementById(id).textContent;
                 return { value: t('value'), type: t('type'), bits: t('bits'), trace: t('trace'),
                          error: t('error') };`);
}

before(async () => {
  assert.ok(webDir && existsSync(join(webDir, 'numrt_web.wasm')), 'NUMRT_WEB_DIR names the built page');
  pageUrl = await serve();
  const port = await freePort();
  driverUrl = `http://127.0.0.1:${port}`;
  driver = spawn(chromedriver, [`--port=${port}`], { stdio: 'ignore' });
  await waitFor('chromedriver', async () => {
    try { return (await call('GET', '/status')).ready; } catch { return false; }
  });
  profile = mkdtempSync(join(tmpdir(), 'numrt-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const created = await call('POST', '/session', {
    capabilities: { alwaysMatch: { browserName: 'chrome',
                                   'goog:chromeOptions': { binary: chromium, args } } } });
  session = created.sessionId;
  await call('POST', `/session/${session}/url`, { url: pageUrl });
  await waitFor('the library to load', () => script("return document.body.dataset.ready === 'true'"));
});

after(async () => {
  if (session) {
    if (process.env.NUMRT_WEB_SCREENSHOT) {
      const png = await call('GET', `/session/${session}/screenshot`).catch(() => null);
      if (png) writeFileSync(process.env.NUMRT_WEB_SCREENSHOT, Buffer.from(png, 'base64'));
    }
    await call('DELETE', `/session/${session}`).catch(() => {});
  }
  if (driver) driver.kill();
  if (server) server.close();
  if (profile) rmSync(profile, { recursive: true, force: true });
});

test('the README example: result, type, bits and the slot trace', async () => {
  const r = await evaluate('3 + 0.5');
  assert.equal(r.value, '3.5');
  assert.equal(r.type, 'Double');
  assert.equal(r.bits, '0x400C000000000000');
  assert.match(r.trace, /slot 1 AddWide\(Long 3, Double 0x3FE0000000000000 \(0\.5\)\) typeword 0x00000202 -> Double 0x400C000000000000 \(3\.5\)/);
  assert.equal(r.error, '');
});

test('renderings, powers and dates as the command gives them', async () => {
  const cases = [
    ['RenderCurrency(-1234.5)', '($1,234.50)', 'Text'],
    ['2 ^ 3', '8', 'Double'],
    ['#2000-01-01 12:00# + 1.5@', '2000-01-02 12:00:00', 'Date'],
    ['Long(2.5)', '2', 'Long'],
  ];
  for (const [expression, value, type] of cases) {
    const r = await evaluate(expression);
    assert.deepEqual([r.value, r.type, r.error], [value, type, ''], expression);
  }
  assert.equal((await evaluate('2 ^ 3')).bits, '0x401FFFFFFFFFFFFC');
});

test('errors name the column and leave no result behind', async () => {
  const runtime = await evaluate('1 + 1 / 0');
  assert.match(runtime.error, /^column 7: error 11: division by zero in slot 7 DivideWide/);
  assert.equal(runtime.value, '');
  assert.match(runtime.trace, /slot 7 DivideWide/);
  const syntax = await evaluate('1 +');
  assert.match(syntax.error, /^column 4: expected a value/);
});

test('one session: a variable lives on into the next expression', async () => {
  await evaluate('price = 2.5@');
  const r = await evaluate('price * 2');
  assert.deepEqual([r.value, r.type], ['5', 'Currency']);
});
