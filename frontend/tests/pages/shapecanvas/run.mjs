// The editor store's surface in headless Chromium under real mouse and key input. The canvas of
// 800 x 600 units is shown at 400 x 300 from (100, 50) in the window, so a window point
// (100 + x, 50 + y) is the canvas point (2x, 2y). Each case starts on a fresh page. Exits
// non-zero when any case fails.
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPageCases } from '../../domSuite.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const LEFT = 100;
const TOP = 50;
/** The window point that shows canvas point (x, y). */
const at = (x, y) => [LEFT + x / 2, TOP + y / 2];

const state = (page, pick) =>
  page.evaluate((f) => new Function('s', `return (${f})(s)`)(window.__surface.state()), pick.toString());
const tool = (page) => page.evaluate(() => window.__surface.tool());
const setTool = (page, name) => page.evaluate((n) => window.__surface.setTool(n), name);
const settle = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 20)))));

async function drag(page, from, to, steps = 6) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down();
  await page.mouse.move(to[0], to[1], { steps });
  await page.mouse.up();
  await settle(page);
}

const cases = [
  [
    'a rectangle drawn by mouse lands in canvas units, twice the pointer travel, and is selected',
    async (page) => {
      await setTool(page, 'shapes');
      await settle(page);
      await drag(page, at(100, 80), at(300, 200));
      const shapes = await state(page, (s) => s.shapes.map((r) => [r.type, r.x, r.y, r.width, r.height]));
      assert.deepEqual(shapes, [['rectangle', 100, 80, 200, 120]]);
      assert.equal(await state(page, (s) => s.selectedShapeId === s.shapes[0].id), true);
    },
  ],
  [
    'a pen stroke follows the pointer in canvas units; its ring is the pen width at half size',
    async (page) => {
      await setTool(page, 'pen');
      await settle(page);
      await page.mouse.move(...at(40, 40));
      const ring = await page.$eval('[data-testid="brush-ring"]', (r) => [r.style.display, parseFloat(r.style.width)]);
      const width = await state(page, (s) => s.penDefaults.width);
      assert.deepEqual(ring, ['block', width / 2]);
      await drag(page, at(40, 40), at(240, 40), 10);
      const xs = await state(page, (s) => s.penStrokes.map((p) => p.points.map((q) => [q.x, q.y])));
      assert.equal(xs.length, 1);
      const points = xs[0];
      assert.ok(points.length >= 3, `${points.length} points`);
      for (const [, y] of points) assert.ok(Math.abs(y - 40) < 1e-6, `y ${y}`);
      const min = Math.min(...points.map(([x]) => x));
      const max = Math.max(...points.map(([x]) => x));
      assert.ok(min >= 39 && min <= 45 && max >= 230 && max <= 241, `x from ${min} to ${max}`);
      assert.equal(await state(page, (s) => s.selectedPenStrokeId === s.penStrokes[0].id), true);
    },
  ],
  [
    'a spotlight drawn by mouse is stored in canvas units, becomes active and opens its popup',
    async (page) => {
      await setTool(page, 'spotlight');
      await settle(page);
      await drag(page, at(40, 60), at(240, 260));
      const spots = await state(page, (s) => s.spotlights.map((p) => [p.x, p.y, p.width, p.height, p.shape]));
      assert.deepEqual(spots, [[40, 60, 200, 200, 'rectangle']]);
      const t = await tool(page);
      assert.equal(t.popup, true);
      assert.equal(t.activeSpotlightId, await state(page, (s) => s.spotlights[0].id));
    },
  ],
  [
    'a magnifier marquee asks the screen capture for its rectangle and adds an inset',
    async (page) => {
      await setTool(page, 'zoom-in');
      await settle(page);
      // A surface without insets takes no capture: nothing samples one yet.
      assert.equal(await page.evaluate(() => window.__surface.captures.length), 0);
      await drag(page, at(100, 100), at(200, 180));
      await page.waitForFunction(() => window.__surface.store.getState().zooms.length === 1);
      assert.deepEqual(await page.evaluate(() => window.__surface.captures[0]), {
        x: 100,
        y: 100,
        width: 100,
        height: 80,
      });
      const rect = await state(page, (s) => s.zooms[0].sourceRect);
      assert.deepEqual([rect.x, rect.y, rect.width, rect.height], [100, 100, 100, 80]);
      // After an inset the whole canvas is captured, as the source that moved insets sample.
      await page.waitForFunction(() => window.__surface.captures.length === 2);
      assert.deepEqual(await page.evaluate(() => window.__surface.captures[1]), {
        x: 0,
        y: 0,
        width: 800,
        height: 600,
      });
    },
  ],
  [
    'a magnifier marquee of 11 units creates nothing',
    async (page) => {
      await setTool(page, 'zoom-in');
      await settle(page);
      await drag(page, at(100, 100), at(122, 111));
      await page.waitForTimeout(100);
      assert.equal(await state(page, (s) => s.zooms.length), 0);
    },
  ],
  [
    'the round "Delete (Del)" button of a selected line deletes it',
    async (page) => {
      await setTool(page, 'line');
      await settle(page);
      await drag(page, at(200, 300), at(600, 300));
      assert.equal(await state(page, (s) => s.lineStrokes.length), 1);
      await setTool(page, 'select');
      await settle(page);
      await page.mouse.click(...at(400, 300));
      await settle(page);
      const button = await page.$('button[title="Delete (Del)"]');
      assert.ok(button, 'no delete button');
      // 40 units back from the start along the line, mapped to the screen, 16 pixels up and left.
      const box = await button.boundingBox();
      assert.deepEqual([box.x - LEFT, box.y - TOP], [(200 - 40) / 2 - 16, 300 / 2 - 16]);
      await button.click();
      await settle(page);
      assert.equal(await state(page, (s) => s.lineStrokes.length), 0);
      assert.equal(await page.$('button[title="Delete (Del)"]'), null);
    },
  ],
  [
    'Delete removes the selected shape; Escape puts the pen down',
    async (page) => {
      await setTool(page, 'shapes');
      await settle(page);
      await drag(page, at(100, 100), at(300, 300));
      assert.equal(await state(page, (s) => s.shapes.length), 1);
      await page.keyboard.press('Delete');
      await settle(page);
      assert.equal(await state(page, (s) => s.shapes.length), 0);
      await setTool(page, 'pen');
      await settle(page);
      await page.keyboard.press('Escape');
      await settle(page);
      assert.equal((await tool(page)).selectedTool, 'select');
    },
  ],
  [
    'an effect stroke samples the decoded screenshot, not the empty canvas',
    async (page) => {
      await setTool(page, 'pixelate');
      await settle(page);
      await drag(page, at(100, 300), at(500, 300), 10);
      assert.equal(await state(page, (s) => s.effectRegions.length), 1);
      const pixel = (x, y) =>
        page.evaluate(
          ([px, py]) => {
            const c = document.querySelector('[data-testid="shape-canvas"]');
            const scale = c.width / 800;
            return [...c.getContext('2d').getImageData(px * scale, py * scale, 1, 1).data];
          },
          [x, y],
        );
      await page.waitForFunction(() => {
        const c = document.querySelector('[data-testid="shape-canvas"]');
        const scale = c.width / 800;
        const [r, g, b] = c.getContext('2d').getImageData(300 * scale, 300 * scale, 1, 1).data;
        return r === 10 && g === 200 && b === 30;
      });
      // Away from the stroke nothing is drawn.
      assert.equal((await pixel(300, 100))[3], 0);
    },
  ],
  [
    'a right-button drag with the spotlight tool draws no spotlight',
    async (page) => {
      await setTool(page, 'spotlight');
      await settle(page);
      await page.mouse.move(...at(40, 60));
      await page.mouse.down({ button: 'right' });
      await page.mouse.move(...at(240, 260), { steps: 5 });
      await page.mouse.up({ button: 'right' });
      await settle(page);
      assert.equal(await state(page, (s) => s.spotlights.length), 0);
    },
  ],
  [
    'the text tool places a text item at the press and types into its editor over the canvas',
    async (page) => {
      await setTool(page, 'text');
      await settle(page);
      await page.mouse.click(...at(200, 160));
      await page.waitForTimeout(100);
      await settle(page);
      const item = await state(page, (s) => s.textItems.map((t) => [t.x, t.y, t.text]));
      assert.deepEqual(item, [[200, 160, '']]);
      await page.keyboard.type('Hello');
      await settle(page);
      // A press with the text tool commits the edit.
      await page.mouse.click(...at(600, 500));
      await settle(page);
      assert.deepEqual(await state(page, (s) => s.textItems.map((t) => t.text)), ['Hello']);
    },
  ],
  [
    'a double click on a shape opens its text editor over the shape at half size',
    async (page) => {
      await setTool(page, 'shapes');
      await settle(page);
      await drag(page, at(200, 200), at(400, 300));
      await setTool(page, 'select');
      await settle(page);
      await page.mouse.dblclick(...at(300, 250));
      await settle(page);
      assert.equal(await state(page, (s) => s.isEditingShapeText), true);
      const editor = await page.evaluate(() => {
        const el = document.activeElement;
        const r = el?.getBoundingClientRect();
        return r && [el.tagName, r.left, r.top, r.width, r.height];
      });
      assert.notEqual(editor[0], 'BODY');
      const [, left, top, width, height] = editor;
      assert.ok(left >= LEFT + 100 - 1 && top >= TOP + 100 - 1, `editor at ${left}, ${top}`);
      assert.ok(left + width <= LEFT + 200 + 1 && top + height <= TOP + 150 + 1, `editor ${width} x ${height}`);
      await page.keyboard.type('Box');
      // A press elsewhere on the canvas takes the focus away: the edit commits 150 ms later.
      await page.mouse.click(...at(600, 500));
      await page.waitForTimeout(300);
      assert.deepEqual(await state(page, (s) => [s.shapes[0].text, s.isEditingShapeText]), ['Box', false]);
    },
  ],
  [
    'through a view transform the pointer maps with its scale and offset, and drawing is not clamped',
    async (page) => {
      const url = new URL(page.url());
      url.search = '?camera';
      await page.goto(url.toString());
      await page.waitForFunction(() => window.__ready === true && window.__surface.tool() !== null);
      await settle(page);
      await setTool(page, 'shapes');
      await settle(page);
      // Canvas point p is shown at p / 2 + (20, 10).
      const cam = (x, y) => [LEFT + 20 + x / 2, TOP + 10 + y / 2];
      await drag(page, cam(100, 80), cam(300, 200));
      assert.deepEqual(await state(page, (s) => s.shapes.map((r) => [r.x, r.y, r.width, r.height])), [
        [100, 80, 200, 120],
      ]);
      await setTool(page, 'pen');
      await settle(page);
      // Left of the canvas origin, out of the canvas: kept as it is.
      await drag(page, cam(-30, 40), cam(100, 40), 8);
      const xs = await state(page, (s) => s.penStrokes[0].points.map((q) => q.x));
      assert.ok(Math.min(...xs) < 0, `stroke from ${Math.min(...xs)}`);
    },
  ],
];

await runPageCases(here, cases, async (page) => {
  await page.waitForFunction(() => window.__ready === true && window.__surface.tool() !== null);
  await settle(page);
});
