// Memory: a million calls leave the wasm heap as it was, and a dropped
// runtime is destroyed by the FinalizationRegistry.  Run with --expose-gc
// for the second test.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { numrt } from './package.js';

const { Currency, Runtime } = numrt;

test('a million calls leak nothing: the wasm heap before and after', async () => {
  const rt = await Runtime.create();
  try {
    const c = new Currency('1234.5678');
    const round = () => {
      rt.add(1.5, 2);
      rt.renderCurrency(c); // a text handed over and released
      rt.parse('1,234.5'); // a text lent and released
      rt.addToDate(new Date(Date.UTC(2000, 0, 1)), 1); // dates lent and handed over
      try {
        rt.divide(1, 0);
      } catch {
        // an error raised and cleared
      }
    };
    for (let i = 0; i < 10_000; i++) round(); // the pools are warm
    const before = rt._heapInUse();
    const objects = rt._liveHostObjects();
    for (let i = 0; i < 200_000; i++) round(); // five calls each
    assert.equal(rt._heapInUse(), before);
    assert.equal(rt._liveHostObjects(), objects);
    assert.equal(rt._hostFaults(), 0);
  } finally {
    rt.close();
  }
});

test('closing gives the heap back; a dropped runtime is freed by the finalizer', { skip: typeof globalThis.gc !== 'function' && 'needs --expose-gc' }, async () => {
  const probe = await Runtime.create();
  probe.renderNumber(1); // the locale's objects exist in the probe, not in the others
  const base = probe._heapInUse();
  const used = async () => {
    const rt = await Runtime.create();
    rt.renderCurrency(1.5);
  };
  for (let i = 0; i < 50; i++) await used();
  assert.ok(probe._heapInUse() > base, 'fifty live instances use heap');
  for (let round = 0; round < 20 && probe._heapInUse() > base; round++) {
    globalThis.gc();
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  assert.equal(probe._heapInUse(), base);
  const closed = await Runtime.create();
  closed.close();
  assert.equal(probe._heapInUse(), base);
  probe.close();
});
