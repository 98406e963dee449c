// The selection screens in headless Chromium under real mouse and key input, in a 1920 x 1080
// window. Each case starts on a fresh page. Exits non-zero when any case fails.
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPageCases } from '../../domSuite.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const sel = (page, pick) => page.evaluate((f) => new Function('s', `return (${f})(s)`)(window.__sel), pick.toString());
const waitFor = (page, pick, what) =>
  page
    .waitForFunction((f) => new Function('s', `return (${f})(s)`)(window.__sel), pick.toString(), { timeout: 10000 })
    .catch(() => {
      throw new Error(`timed out waiting for ${what}`);
    });
const frames = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r()))));

async function mount(page, kind, options) {
  await page.evaluate(([k, o]) => window.__sel.mount(k, o), [kind, options]);
  await waitFor(page, (s) => document.querySelector('canvas') && s.painted.length > 0, 'the first paint');
  await frames(page);
}

async function drag(page, from, to, steps = 8) {
  await page.mouse.move(...from);
  await page.mouse.down();
  await page.mouse.move(...to, { steps });
  await page.mouse.up();
}

const completions = (page) =>
  sel(page, (s) =>
    s
      .calls()
      .filter(([c]) => c === 'complete_region_capture')
      .map(([, a]) => a),
  );

const cases = [
  [
    'at pixel ratio 1.5 a 100 px drag selects 150 screen pixels, and the ready answer went once',
    async (page) => {
      await mount(page, 'selection', { width: 2880, height: 1620 });
      await waitFor(page, (s) => s.ready().length > 0, 'region-selection-ready');
      await drag(page, [200, 100], [300, 200]);
      await waitFor(page, (s) => s.log.includes('complete'), 'the completion');
      assert.deepEqual(await completions(page), [{ x: 300, y: 150, width: 150, height: 150, isCircle: false }]);
      assert.deepEqual(await sel(page, (s) => s.offsets), [{ x: 300, y: 150 }]);
      assert.deepEqual(await sel(page, (s) => s.ready()), ['region-selection-ready']);
    },
  ],
  [
    'a pointer move repaints only the marquee, never the whole screen',
    async (page) => {
      await mount(page, 'selection', { width: 3840, height: 2160 });
      const whole = 3840 * 2160;
      await page.mouse.move(400, 400);
      await page.mouse.down();
      await page.evaluate(() => (window.__sel.painted.length = 0));
      for (let i = 1; i <= 10; i++) {
        await page.mouse.move(400 + 20 * i, 400 + 10 * i);
        await frames(page);
      }
      const areas = await sel(page, (s) => s.painted);
      assert.ok(areas.length > 0, 'moves painted');
      // The last marquee is 200 x 100 window pixels: 400 x 200 screen pixels plus the strokes.
      assert.ok(Math.max(...areas) < whole / 20, `largest repaint ${Math.max(...areas)} of ${whole}`);
      await page.mouse.up();
    },
  ],
  [
    'a click without a drag cancels through the back end; Escape does too',
    async (page) => {
      await mount(page, 'selection', { width: 1920, height: 1080 });
      await page.mouse.click(500, 500);
      await waitFor(page, (s) => s.log.includes('cancel'), 'the cancel');
      assert.deepEqual(await sel(page, (s) => s.calls().map(([c]) => c)), ['cancel_region_capture']);
      await mount(page, 'selection', { width: 1920, height: 1080 });
      await page.keyboard.press('Escape');
      await waitFor(page, (s) => s.log.filter((l) => l === 'cancel').length === 2, 'the second cancel');
    },
  ],
  [
    'Enter does nothing while dragging; a 9 x 10 release cancels',
    async (page) => {
      await mount(page, 'selection', { width: 1920, height: 1080 });
      // A drag held without release: Enter does nothing while dragging.
      await page.mouse.move(100, 100);
      await page.mouse.down();
      await page.mouse.move(109, 110, { steps: 2 });
      await page.keyboard.press('Enter');
      await frames(page);
      assert.deepEqual(await completions(page), []);
      // Released, 9 x 10 is below the limit: a cancel.
      await page.mouse.up();
      await waitFor(page, (s) => s.log.includes('cancel'), 'the cancel of 9 x 10');
      assert.deepEqual(await completions(page), []);
    },
  ],
  [
    'Enter during the release completion does not complete twice or cancel the flow',
    async (page) => {
      await page.evaluate(() => (window.__slow = true));
      await mount(page, 'selection', { width: 1920, height: 1080 });
      await drag(page, [100, 100], [110, 110]);
      await waitFor(page, (s) => s.calls().length === 1, 'the release completion');
      await page.keyboard.press('Enter');
      await page.evaluate(() => window.__sel.finishSlow());
      await waitFor(page, (s) => s.log.includes('complete'), 'the completion');
      assert.deepEqual(await completions(page), [{ x: 100, y: 100, width: 10, height: 10, isCircle: false }]);
      assert.deepEqual(await sel(page, (s) => s.log), ['complete']);
    },
  ],
  [
    'a lasso sends its path relative to its box',
    async (page) => {
      await mount(page, 'selection', { width: 1920, height: 1080, mode: 'lasso' });
      const pts = [
        [100, 100],
        [150, 100],
        [200, 120],
        [200, 160],
        [180, 200],
        [140, 210],
        [110, 200],
        [100, 160],
        [105, 130],
        [110, 120],
      ];
      await page.mouse.move(...pts[0]);
      await page.mouse.down();
      for (const p of pts.slice(1)) await page.mouse.move(...p);
      await page.mouse.up();
      await waitFor(page, (s) => s.log.includes('complete'), 'the lasso completion');
      const [sent] = await completions(page);
      assert.deepEqual([sent.x, sent.y, sent.width, sent.height, sent.isCircle], [100, 100, 100, 110, false]);
      assert.deepEqual(sent.lassoPath.at(-1), { x: 10, y: 20 });
      assert.deepEqual(sent.lassoPath[0], { x: 0, y: 0 });
    },
  ],
  [
    'region picking: 16:9 turns 320 x 10 into 320 x 180; below 64 px the tool bar hears null',
    async (page) => {
      await mount(page, 'selection', { width: 1920, height: 1080, picking: true, ratio: '16:9' });
      await drag(page, [1000, 500], [1320, 510]);
      await frames(page);
      assert.deepEqual((await sel(page, (s) => s.regions)).at(-1), { x: 1000, y: 500, width: 320, height: 180 });
      await drag(page, [900, 500], [580, 510]);
      await frames(page);
      assert.deepEqual((await sel(page, (s) => s.regions)).at(-1), { x: 580, y: 500, width: 320, height: 180 });
      await mount(page, 'selection', { width: 1920, height: 1080, picking: true });
      await drag(page, [100, 100], [163, 300]);
      assert.equal((await sel(page, (s) => s.regions)).at(-1), null);
      await drag(page, [100, 100], [164, 164]);
      assert.deepEqual((await sel(page, (s) => s.regions)).at(-1), { x: 100, y: 100, width: 64, height: 64 });
      assert.deepEqual(await sel(page, (s) => [s.calls(), s.ready()]), [[], []]);
    },
  ],
  [
    'quick capture: "Fullscreen" sends the whole frozen image',
    async (page) => {
      await mount(page, 'quick', { width: 2880, height: 1620 });
      await page.click('button[aria-label="Fullscreen"]');
      await waitFor(page, (s) => s.log.includes('complete'), 'the completion');
      assert.deepEqual(await completions(page), [{ x: 0, y: 0, width: 2880, height: 1620, isCircle: false }]);
      assert.deepEqual(await sel(page, (s) => s.offsets), [{ x: 0, y: 0 }]);
    },
  ],
];

await runPageCases(here, cases, (page) => page.waitForFunction(() => window.__ready === true));
