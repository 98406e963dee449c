// The editor view in headless Chromium under real mouse and key input: a 1600 x 1000 capture is
// opened and fitted into the 1920 x 1080 window at 1456 x 910 (0.91 screen pixels per image
// pixel). Each case starts on a fresh page. Exits non-zero when any case fails.
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPageCases } from '../../domSuite.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const SCALE = 0.91;

const state = (page, pick) =>
  page.evaluate((f) => new Function('s', `return (${f})(s)`)(window.__editor.state()), pick.toString());
const settle = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 20)))));

/** The window point that shows image point (x, y). */
async function mapper(page) {
  const box = await page.$eval('[data-testid="editor-scene-canvas"]', (c) => {
    const r = c.getBoundingClientRect();
    return [r.left, r.top, r.width];
  });
  const s = box[2] / 1600;
  return (x, y) => [box[0] + x * s, box[1] + y * s];
}

async function drag(page, from, to, steps = 6) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  await page.mouse.move(to[0], to[1], { steps });
  await page.mouse.up();
  await settle(page);
}

const near = (a, b, d = 2) => Math.abs(a - b) <= d;

const cases = [
  [
    'a capture opens fitted, is reported painted once with its id, and exports at its own size at any zoom',
    async (page) => {
      await page.waitForFunction(() => window.__editor.rendered().length === 1, null, { timeout: 20000 });
      assert.deepEqual(await page.evaluate(() => window.__editor.rendered()), ['cap-1']);
      const box = await page.$eval('[data-testid="editor-scene-canvas"]', (c) => c.getBoundingClientRect().width);
      assert.ok(near(box, 1600 * SCALE, 1), `shown ${box} wide`);
      for (const z of [1, 2.5, 0.4]) {
        await page.evaluate((v) => window.__editor.setZoom(v), z);
        await settle(page);
        const size = await page.evaluate(async () => {
          const p = await window.__editor.exportPixels();
          return p && [p.width, p.height];
        });
        assert.deepEqual(size, [1600, 1000], `at zoom ${z}`);
      }
    },
  ],
  [
    'a rectangle, an arrow, a pen stroke and a text are drawn by mouse and keys, undone and redone',
    async (page) => {
      const at = await mapper(page);
      await page.keyboard.press('r');
      await drag(page, at(100, 100), at(400, 300));
      await page.keyboard.press('a');
      await drag(page, at(500, 500), at(800, 600));
      await page.keyboard.press('p');
      await drag(page, at(900, 100), at(1200, 200), 10);
      await page.keyboard.press('t');
      await page.mouse.click(...at(1000, 800));
      await page.waitForFunction(() => document.activeElement?.tagName === 'TEXTAREA');
      await page.keyboard.type('Note');
      await page.keyboard.press('Enter');
      await settle(page);
      const counts = (s) => [
        s.shapes.length,
        s.arrowStrokes.length,
        s.penStrokes.length,
        s.textItems.map((t) => t.text),
      ];
      assert.deepEqual(await state(page, counts), [1, 1, 1, ['Note']]);
      const [rect] = await state(page, (s) => s.shapes.map((r) => [r.x, r.y, r.width, r.height]));
      assert.ok(near(rect[0], 100) && near(rect[1], 100) && near(rect[2], 300) && near(rect[3], 200), `rect ${rect}`);
      assert.equal(await state(page, (s) => s.penStrokes[0].width), 4);
      await page.mouse.click(...at(1500, 950));
      // The text is two steps (placed, then typed), the pen stroke one.
      for (let i = 0; i < 3; i++) await page.keyboard.press('Control+z');
      await settle(page);
      assert.deepEqual(
        await state(page, (s) => [s.shapes.length, s.arrowStrokes.length, s.penStrokes.length, s.textItems.length]),
        [1, 1, 0, 0],
      );
      await page.keyboard.press('Control+Shift+z');
      await settle(page);
      assert.deepEqual(await state(page, (s) => [s.penStrokes.length, s.textItems.length]), [1, 0]);
    },
  ],
  [
    'each key acts once: c crops, b is the brush, Shift+P pixelates, k blurs, typing in a field changes nothing',
    async (page) => {
      const tool = () => page.evaluate(() => window.__editor.tool());
      await page.keyboard.press('c');
      assert.equal(await tool(), 'crop');
      await page.keyboard.press('b');
      assert.deepEqual(
        [await tool(), await state(page, (s) => [s.penDefaults.width, s.penDefaults.opacity])],
        ['pen', [26, 40]],
      );
      await page.keyboard.press('Shift+P');
      assert.equal(await tool(), 'pixelate');
      await page.keyboard.press('k');
      assert.equal(await tool(), 'blur');
      await page.keyboard.press('Shift+Z');
      assert.equal(await tool(), 'spotlight');
      await page.evaluate(() => {
        const input = document.createElement('input');
        input.id = 'field';
        document.body.appendChild(input);
        input.focus();
      });
      await page.keyboard.type('vcpe');
      assert.equal(await tool(), 'spotlight');
    },
  ],
  [
    'a crop at (200, 100) moves a shape from (250, 150) to (50, 50) and cuts the screenshot',
    async (page) => {
      await page.evaluate(() =>
        window.__editor.store.addShape({
          ...window.__editor.state().defaults,
          type: 'rectangle',
          x: 250,
          y: 150,
          width: 100,
          height: 80,
          rotation: 0,
        }),
      );
      const at = await mapper(page);
      await page.keyboard.press('c');
      await settle(page);
      await drag(page, at(200, 100), at(600, 500));
      await page.keyboard.press('Enter');
      await page.waitForFunction(() => window.__editor.screenshot()?.width !== 1600, null, { timeout: 10000 });
      const shot = await page.evaluate(() => [window.__editor.screenshot().width, window.__editor.screenshot().height]);
      assert.ok(near(shot[0], 400, 2) && near(shot[1], 400, 2), `cropped to ${shot}`);
      const [s] = await state(page, (st) => st.shapes.map((r) => [r.x, r.y]));
      assert.ok(near(s[0], 50, 2) && near(s[1], 50, 2), `shape at ${s}`);
      assert.equal(await page.evaluate(() => window.__editor.tool()), 'select');
    },
  ],
  [
    'an export taken while a shape is selected shows no frame or handles, only the shape and the screenshot',
    async (page) => {
      const at = await mapper(page);
      await page.keyboard.press('r');
      await drag(page, at(1000, 600), at(1300, 800));
      await page.keyboard.press('v');
      await page.mouse.click(...at(1150, 700));
      await settle(page);
      assert.ok(await state(page, (s) => s.selectedShapeId !== null), 'selected');
      const px = await page.evaluate(async () => {
        const p = await window.__editor.exportPixels();
        // Outside the shape just past its corner, where a handle would be; inside it; far away.
        return [p.at(1306, 806), p.at(1150, 700), p.at(1500, 900)];
      });
      assert.deepEqual(px[0].slice(0, 3), [0x30, 0x60, 0xc0], `past the corner ${px[0]}`);
      assert.deepEqual(px[2].slice(0, 3), [0x30, 0x60, 0xc0], `far away ${px[2]}`);
      assert.notDeepEqual(px[1].slice(0, 3), [0x30, 0x60, 0xc0], 'the shape is drawn');
    },
  ],
  [
    'the full eraser removes a pen stroke; the screenshot under it stays',
    async (page) => {
      const at = await mapper(page);
      await page.keyboard.press('p');
      await drag(page, at(1000, 700), at(1300, 700), 10);
      assert.equal(await state(page, (s) => s.penStrokes.length), 1);
      await page.keyboard.press('e');
      await drag(page, at(1150, 690), at(1150, 710));
      assert.equal(await state(page, (s) => s.penStrokes.length), 0);
      const px = await page.evaluate(async () => (await window.__editor.exportPixels()).at(1150, 700));
      assert.deepEqual(px, [0x30, 0x60, 0xc0, 255]);
    },
  ],
];

await runPageCases(here, cases, async (page) => {
  await page.waitForFunction(() => window.__ready === true);
  await page.evaluate(() => window.__editor.open('cap-1'));
  await page.waitForFunction(() => !!document.querySelector('[data-testid="editor-scene-canvas"]'), null, {
    timeout: 20000,
  });
  await settle(page);
});
