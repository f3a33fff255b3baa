// End-to-end test of the playground in Debian's headless Chromium (the
// `chromium` on PATH, or NUMRT_CHROMIUM), driven by playwright-core from
// the root package-lock (`npm ci` at the root; it downloads no browser).
// The page is served from the build's web/ folder (NUMRT_WEB_DIR) by a
// small server on 127.0.0.1; nothing leaves the machine.  Every check runs
// at 1200 and at 360 px wide.
//   NUMRT_WEB_DIR=build/wasm32-emscripten/web node --test web/tests/page.test.mjs
// NUMRT_WEB_SCREENSHOT=FILE saves the wide page after the examples.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { accessSync, constants, existsSync, readFileSync } from 'node:fs';
import { delimiter, extname, join, normalize, sep } from 'node:path';
import { chromium } from 'playwright-core';

const webDir = process.env.NUMRT_WEB_DIR;
const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.css': 'text/css',
                '.wasm': 'application/wasm' };

function findOnPath(name) {
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    const file = join(dir, name);
    try { accessSync(file, constants.X_OK); return file; } catch { /* next */ }
  }
  return null;
}

// Serves the files of webDir and nothing else: no path leaves the folder.
function serve() {
  const root = normalize(webDir + sep);
  const server = createServer((req, res) => {
    const path = normalize(join(root, decodeURIComponent(new URL(req.url, 'http://x').pathname)));
    const file = path.endsWith(sep) ? join(path, 'index.html') : path;
    if (!file.startsWith(root) || !existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve([server, `http://127.0.0.1:${server.address().port}/`]));
  });
}

let server, pageUrl, browser;

before(async () => {
  assert.ok(webDir && existsSync(join(webDir, 'numrt', 'numrt-wasm.wasm')), 'NUMRT_WEB_DIR names the built page');
  const executablePath = process.env.NUMRT_CHROMIUM || findOnPath('chromium');
  assert.ok(executablePath, 'chromium is on PATH (Debian package chromium)');
  [server, pageUrl] = await serve();
  browser = await chromium.launch({ executablePath, headless: true,
                                    args: ['--disable-gpu', '--no-first-run'] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// The page after a line: what the result panel and the status show.
const read = (page) => page.evaluate(() => {
  const t = (id) => document.getElementById(id).textContent;
  return { value: t('value'), type: t('type'), bits: t('bits'), trace: t('trace'),
           status: t('status'), error: document.getElementById('error').hidden ? '' : t('error-message'),
           caret: t('error-caret'), outcome: document.body.dataset.outcome };
});

const evaluations = (page) => page.evaluate(() => Number(document.body.dataset.evaluations || 0));

// Runs an action and waits until the page has answered it.
async function answered(page, action) {
  const before = await evaluations(page);
  await action();
  await page.waitForFunction((n) => Number(document.body.dataset.evaluations || 0) > n, before);
  return read(page);
}

// Types the line as a person would and presses Enter.
async function enter(page, line) {
  return answered(page, async () => {
    // Long lines are pasted, short ones typed.
    await page.fill('#expression', line.length > 80 ? line : '');
    if (line.length <= 80) await page.locator('#expression').pressSequentially(line);
    await page.press('#expression', 'Enter');
  });
}

const history = (page) => page.$$eval('#history li', (items) => items.map((li) => ({
  line: li.querySelector('.line').textContent,
  outcome: li.querySelector('.outcome').textContent,
})));

// Nothing on the page is wider than the window.
const scrollsSideways = (page) => page.evaluate(() =>
  document.documentElement.scrollWidth > document.documentElement.clientWidth);

for (const width of [1200, 360]) {
  describe(`the playground at ${width} px`, () => {
    let page;
    before(async () => {
      page = await browser.newPage({ viewport: { width, height: 900 } });
      await page.goto(pageUrl);
      await page.waitForFunction(() => document.body.dataset.ready === 'true');
    });
    after(async () => { if (page) await page.close(); });

    test('the prefilled line is evaluated on load: value, type, bits, trace, history', async () => {
      const r = await read(page);
      assert.deepEqual([r.value, r.type, r.bits], ['3.5', 'Double', '0x400C000000000000']);
      assert.match(r.trace, /slot 1 AddWide\(Long 3, Double 0x3FE0000000000000 \(0\.5\)\) typeword 0x00000202 -> Double 0x400C000000000000 \(3\.5\)/);
      assert.equal(r.error, '');
      assert.deepEqual(await history(page), [{ line: '3 + 0.5', outcome: '3.5Double0x400C000000000000' }]);
    });

    test('renderings, powers, names and dates as the command gives them', async () => {
      const cases = [
        ['RenderCurrency(-1234.5)', '($1,234.50)', 'Text'],
        ['2 ^ 3', '8', 'Double', '0x401FFFFFFFFFFFFC'],
        ['#2000-01-01 12:00# + 1.5@', '2000-01-02 12:00:00', 'Date'],
        ['#2000-01-01 12:00#', '2000-01-01 12:00:00', 'Date', '0x40E1D5D000000000 (DateSerial)'],
        ['Long(2.5)', '2', 'Long', '0x00000002'],
        ['"AB"', 'AB', 'Text', '0x0041 0x0042'],
      ];
      for (const [line, value, type, bits] of cases) {
        const r = await enter(page, line);
        assert.deepEqual([r.value, r.type, r.error], [value, type, ''], line);
        if (bits) assert.equal(r.bits, bits, line);
      }
    });

    test('an error is shown as an error, with its caret, and leaves no result', async () => {
      const runtime = await enter(page, '1 + 1 / 0');
      assert.match(runtime.error, /^column 7: error 11: division by zero in slot 7 DivideWide/);
      assert.equal(runtime.caret, '1 + 1 / 0\n      ^');
      assert.deepEqual([runtime.value, runtime.outcome], ['', 'runtime-error']);
      assert.doesNotMatch(runtime.status, /Evaluated/);
      assert.match(runtime.status, /Runtime error 11/);
      const syntax = await enter(page, '1 +');
      assert.match(syntax.error, /^column 4: expected a value/);
      assert.equal(syntax.caret, '1 +\n   ^');
      // A long line: the caret stays under its character in a window.
      const long = await enter(page, '1 + '.repeat(150) + ')');
      assert.match(long.error, /^column 601: /);
      const [shown, caret] = long.caret.split('\n');
      assert.equal(Array.from(shown)[caret.indexOf('^')], ')');
      assert.equal(await scrollsSideways(page), false);
    });

    test('history: newest first, a click puts the line back, Up and Down walk it', async () => {
      await enter(page, 'Let price = 0.05');
      await enter(page, 'price * 2');
      const lines = (await history(page)).map((h) => h.line);
      assert.deepEqual(lines.slice(0, 2), ['price * 2', 'Let price = 0.05']);
      assert.match((await history(page))[0].outcome, /^0\.1Double0x3FB999999999999A$/);
      await page.click('#history li:nth-child(2) .reuse');
      assert.equal(await page.inputValue('#expression'), 'Let price = 0.05');
      assert.equal(await page.evaluate(() => document.activeElement.id), 'expression');
      await page.fill('#expression', 'draft');
      await page.press('#expression', 'ArrowUp');
      assert.equal(await page.inputValue('#expression'), 'price * 2');
      await page.press('#expression', 'ArrowUp');
      assert.equal(await page.inputValue('#expression'), 'Let price = 0.05');
      await page.press('#expression', 'ArrowDown');
      await page.press('#expression', 'ArrowDown');
      assert.equal(await page.inputValue('#expression'), 'draft');
    });

    test('every example runs when clicked; only 1 / 0 fails, at run time', async () => {
      const examples = await page.$$eval('.example', (b) => b.map((e) => e.textContent));
      assert.ok(examples.length >= 12);
      for (const [index, example] of examples.entries()) {
        const r = await answered(page, () => page.click(`.example >> nth=${index}`));
        assert.equal(await page.inputValue('#expression'), example);
        const expected = example === '1 / 0' ? 'runtime-error' : 'value';
        assert.equal(r.outcome, expected, `${example}: ${r.error}`);
      }
      if (width === 1200 && process.env.NUMRT_WEB_SCREENSHOT) {
        await enter(page, 'Payment(0.05 / 12, 360, 200000)');
        await page.screenshot({ path: process.env.NUMRT_WEB_SCREENSHOT, fullPage: false });
      }
    });

    test('the locale settings apply to the lines that follow', async () => {
      await page.fill('#decimal', ',');
      await page.fill('#grouping', '.');
      await page.fill('#symbol', '€');
      await answered(page, () => page.click('#apply-locale'));
      assert.match(await page.textContent('#locale-status'), /^Applied/);
      assert.equal((await enter(page, 'RenderCurrency(-1234.5)')).value, '(€1.234,50)');
      assert.equal((await enter(page, '2.5 + 1')).value, '3,5');
      await page.fill('#decimal', '.');
      await page.fill('#grouping', ',');
      await page.fill('#symbol', '$');
      await page.fill('#digits', 'x');
      await answered(page, () => page.click('#apply-locale'));
      assert.match(await page.textContent('#locale-status'), /^Not applied: digits wants a whole number/);
      await page.fill('#digits', '2');
      // A symbol of more than one UTF-16 unit is refused, not shown cut.
      await page.fill('#symbol', 'kr');
      await answered(page, () => page.click('#apply-locale'));
      assert.match(await page.textContent('#locale-status'),
        /^Not applied: the currency symbol "kr" is 2 UTF-16 units; the library shows one UTF-16 unit/);
      await page.fill('#symbol', '$');
      await answered(page, () => page.click('#apply-locale'));
      assert.equal((await enter(page, 'RenderCurrency(-1234.5)')).value, '($1,234.50)');
      // So is an empty or a longer separator; a blank digits field after a
      // value gives the two digits of a fresh page, not the value before.
      for (const [field, text, message] of [['#decimal', '', 'the decimal separator is empty'],
        ['#grouping', '::', 'the grouping separator "::" is 2 UTF-16 units'], ['#symbol', '', 'the currency symbol is empty']]) {
        const before = await page.inputValue(field);
        await page.fill(field, text);
        await answered(page, () => page.click('#apply-locale'));
        assert.ok((await page.textContent('#locale-status')).startsWith('Not applied: ' + message), field);
        await page.fill(field, before);
      }
      await page.fill('#digits', '1');
      await answered(page, () => page.click('#apply-locale'));
      assert.equal((await enter(page, 'RenderCurrency(1)')).value, '$1.0');
      await page.fill('#digits', '');
      await answered(page, () => page.click('#apply-locale'));
      assert.equal((await enter(page, 'RenderCurrency(1)')).value, '$1.00');
    });

    test('keyboard only: Tab reaches an example and the history, Enter uses them', async () => {
      // Tabs from the input to the first element the predicate names.
      const tabTo = async (what) => {
        await page.focus('#expression');
        for (let i = 0; i < 40; ++i) {
          await page.keyboard.press('Tab');
          const hit = await page.evaluate((w) => document.activeElement.classList.contains(w)
            && document.activeElement.textContent, what);
          if (hit) return hit;
        }
        return '';
      };
      const example = await tabTo('example');
      assert.ok(example, 'Tab reaches an example');
      const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
      assert.equal(outline, 'solid');
      const r = await answered(page, () => page.keyboard.press('Enter'));
      assert.equal(await page.inputValue('#expression'), example);
      assert.equal(r.outcome, 'value');
      assert.ok(await tabTo('reuse'), 'Tab reaches the history');
      await page.keyboard.press('Enter');
      assert.equal(await page.inputValue('#expression'), example);
      assert.equal(await page.evaluate(() => document.activeElement.id), 'expression');
    });

    test('long values and lines never make the page scroll sideways; bits wrap between tokens', async () => {
      await enter(page, '1 + '.repeat(150) + '1');
      await enter(page, 'RenderNumber(1 / 3, 300)');
      const text = await enter(page, '"' + 'numrt playground '.repeat(6) + '"');
      assert.equal(text.type, 'Text');
      assert.equal(await scrollsSideways(page), false);
      // Each token of the bits lies on one line.
      const split = await page.evaluate(() => {
        const node = document.getElementById('bits').firstChild;
        const broken = [];
        let at = 0;
        for (const token of node.textContent.split(' ')) {
          const range = document.createRange();
          range.setStart(node, at);
          range.setEnd(node, at + token.length);
          const tops = new Set(Array.from(range.getClientRects(), (r) => Math.round(r.top)));
          if (tops.size > 1) broken.push(token);
          at += token.length + 1;
        }
        return broken;
      });
      assert.deepEqual(split, []);
      const lines = await page.evaluate(() => {
        const r = document.getElementById('bits').getBoundingClientRect();
        return Math.round(r.height / parseFloat(getComputedStyle(document.getElementById('bits')).lineHeight));
      });
      if (width === 360) assert.ok(lines > 1, 'the bits wrap on a narrow screen');
    });
  });
}
