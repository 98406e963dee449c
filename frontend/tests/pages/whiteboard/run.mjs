// The whiteboard canvas area in headless Chromium under real mouse, wheel and key input: pans,
// zooms, window resizes, the pinned quick-shape popup and the callout label editor. Each case
// starts on a fresh page. Exits non-zero when any case fails.
import assert from 'node:assert/strict';
import { dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { runPageCases } from '../../domSuite.mjs';

const here = dirname(fileURLToPath(import.meta.url));
/** The canvas area sits under a 48-pixel bar and fills the rest of the 1920 x 1080 window. */
const TOP = 48;

const view = (page) => page.evaluate(() => window.__whiteboard.view());
const call = (page, name, ...args) => page.evaluate(([n, a]) => window.__whiteboard[n](...a), [name, args]);
const settle = (page) =>
  page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 20)))));

/** Where a world point is in the window, for the current camera and window size. */
async function client(page, wx, wy) {
  const v = await view(page);
  const size = page.viewportSize();
  const height = size.height - TOP;
  return [wx * v.zoom + size.width / 2 + v.panX, TOP + wy * v.zoom + height / 2 + v.panY];
}

async function drag(page, from, to, { button = 'left', steps = 5, hold = 0 } = {}) {
  await page.mouse.move(from[0], from[1]);
  await page.mouse.down({ button });
  await page.mouse.move(to[0], to[1], { steps });
  if (hold) await page.waitForTimeout(hold);
  await page.mouse.up({ button });
  await settle(page);
}

const close = (actual, expected, what, within = 1e-6) =>
  assert.ok(Math.abs(actual - expected) <= within, `${what}: got ${actual}, wanted ${expected}`);

const cases = [
  [
    'with Space held a drag pans even with the pen selected; releasing Space draws again',
    async (page) => {
      await call(page, 'setTool', 'pen');
      await page.mouse.move(900, 500);
      await settle(page);
      const cursor = await page.$eval('[data-testid="whiteboard-canvas"]', (c) => c.style.cursor);
      assert.match(cursor, / 2 21, auto$/);
      await page.keyboard.down('Space');
      await settle(page);
      await drag(page, [900, 500], [1000, 550]);
      await page.keyboard.up('Space');
      await settle(page);
      assert.equal(await call(page, 'penStrokes'), 0);
      assert.deepEqual(await view(page), { zoom: 1, panX: 100, panY: 50 });
      await drag(page, [900, 500], [960, 540]);
      assert.equal(await call(page, 'penStrokes'), 1);
      assert.deepEqual(await view(page), { zoom: 1, panX: 100, panY: 50 });
    },
  ],
  [
    'the middle button pans with a drawing tool, which never sees the press',
    async (page) => {
      await call(page, 'setTool', 'shapes');
      await drag(page, [700, 400], [620, 440], { button: 'middle' });
      assert.deepEqual(await view(page), { zoom: 1, panX: -80, panY: 40 });
      assert.equal((await call(page, 'shapes')).length, 0);
    },
  ],
  [
    'the hand tool pans, the area showing "grab" and "grabbing" while dragging',
    async (page) => {
      await call(page, 'setTool', 'hand');
      await settle(page);
      const cursor = () => page.$eval('[data-testid="whiteboard-area"]', (a) => getComputedStyle(a).cursor);
      assert.equal(await cursor(), 'grab');
      await page.mouse.move(800, 600);
      await page.mouse.down();
      await page.mouse.move(760, 630, { steps: 3 });
      await settle(page);
      assert.equal(await cursor(), 'grabbing');
      await page.mouse.up();
      await settle(page);
      assert.equal(await cursor(), 'grab');
      assert.deepEqual(await view(page), { zoom: 1, panX: -40, panY: 30 });
    },
  ],
  [
    'Ctrl+wheel zooms by 30 % per 100 about the pointer; the plain wheel pans',
    async (page) => {
      await page.mouse.move(1300, 300);
      const before = await view(page);
      await page.keyboard.down('Control');
      await page.mouse.wheel(0, -100);
      await page.keyboard.up('Control');
      await settle(page);
      const after = await view(page);
      close(after.zoom, 1.3, 'zoom');
      // The world point under the pointer stays there.
      const worldX = (v) => (1300 - 960 - v.panX) / v.zoom;
      const worldY = (v) => (300 - TOP - 516 - v.panY) / v.zoom;
      close(worldX(after), worldX(before), 'world x', 1e-9);
      close(worldY(after), worldY(before), 'world y', 1e-9);
      await page.mouse.wheel(30, 60);
      await settle(page);
      const panned = await view(page);
      close(panned.panX, after.panX - 30, 'pan x');
      close(panned.panY, after.panY - 60, 'pan y');
      // While the wheel moves the camera the engine is told a pan runs (it moves its last full
      // scene); once the wheel rests the scene is drawn in full.
      await call(page, 'scenes');
      for (let i = 0; i < 4; i++) await page.mouse.wheel(0, 40);
      await settle(page);
      assert.ok((await call(page, 'scenes')).includes(true), 'the wheel counts as a pan');
      // Wait for the full pass rather than a fixed time: a loaded machine draws late.
      let last;
      for (let i = 0; i < 100 && last !== false; i++) {
        const seen = await call(page, 'scenes');
        if (seen.length > 0) last = seen.at(-1);
        if (last !== false) await new Promise((r) => setTimeout(r, 100));
      }
      assert.deepEqual(last, false, 'a full pass once the wheel rests');
    },
  ],
  [
    'Ctrl+= and Ctrl+- step the zoom by 0.15, Ctrl+0 resets; keys typed into a field are left alone',
    async (page) => {
      await page.mouse.move(500, 500);
      await page.keyboard.press('Control+Equal');
      await settle(page);
      close((await view(page)).zoom, 1.15, 'zoom in');
      await page.keyboard.press('Control+Minus');
      await page.keyboard.press('Control+Minus');
      await settle(page);
      close((await view(page)).zoom, 0.85, 'zoom out');
      await page.keyboard.press('Control+Digit0');
      await settle(page);
      assert.deepEqual(await view(page), { zoom: 1, panX: 0, panY: 0 });
      await page.evaluate(() => {
        const input = document.createElement('input');
        document.body.append(input);
        input.focus();
      });
      await page.keyboard.press('Control+Equal');
      await page.keyboard.down('Space');
      await page.keyboard.up('Space');
      await settle(page);
      assert.deepEqual(await view(page), { zoom: 1, panX: 0, panY: 0 });
      assert.equal(await page.$('[data-testid="whiteboard-pan-layer"]'), null);
    },
  ],
  [
    'a camera move takes away the port hints of what was under the still pointer',
    async (page) => {
      await call(page, 'setTool', 'shapes');
      await drag(page, [700, 400], [900, 560]);
      await call(page, 'setTool', 'select');
      await page.keyboard.press('Control+Equal');
      await settle(page);
      // Over the top port's indicator, 20.5 px above the middle of the top edge.
      const [shape] = await call(page, 'shapes');
      const [x, y] = await client(page, shape.x + shape.width / 2, shape.y);
      await page.mouse.move(x, y - 20);
      await settle(page);
      assert.equal((await call(page, 'hover')).portDirection, 'n');
      await page.keyboard.press('Control+Digit0');
      await settle(page);
      assert.deepEqual(await view(page), { zoom: 1, panX: 0, panY: 0 });
      const after = await call(page, 'hover');
      assert.deepEqual([after.portShapeId, after.portDirection, after.shapeId], [null, null, null]);
    },
  ],
  [
    "a selected shape's bar stands clear of its top port, which still starts a connector",
    async (page) => {
      await call(page, 'setTool', 'shapes');
      await drag(page, [700, 400], [900, 560]);
      await call(page, 'setTool', 'select');
      await page.mouse.click(800, 480);
      await settle(page);
      const bar = await page.$eval('[aria-label="Shape options"]', (el) => el.getBoundingClientRect().toJSON());
      const [shape] = await call(page, 'shapes');
      const [x, top] = await client(page, shape.x + shape.width / 2, shape.y);
      // The top port's indicator and the reach around it the pointer needs.
      assert.ok(bar.bottom <= top - 20.5 - 20, JSON.stringify({ bar, top }));
      const hit = await page.evaluate(([px, py]) => document.elementFromPoint(px, py)?.tagName, [x, top - 20.5]);
      assert.equal(hit, 'CANVAS');
      await drag(page, [x, top - 20.5], [x, top - 250], { steps: 10, hold: 350 });
      assert.equal((await call(page, 'arrows')).length, 1, 'a connector from the top port');
    },
  ],
  [
    'a selected line on the whiteboard shows one Delete, on its bar',
    async (page) => {
      await call(page, 'setTool', 'line');
      await drag(page, [600, 600], [900, 650]);
      await call(page, 'setTool', 'select');
      await page.mouse.click(750, 625);
      await settle(page);
      assert.ok(await page.$('[aria-label="Line options"]'), 'the line bar');
      const deletes = await page.$$eval('button', (all) =>
        all.filter((b) => /^Delete/.test(b.getAttribute('aria-label') ?? '')).map((b) => b.getAttribute('aria-label')),
      );
      assert.deepEqual(deletes, ['Delete']);
      assert.equal(await call(page, 'lines'), 1);
    },
  ],
  [
    'growing the window by 200 pixels in width shifts panX by -100 and leaves the drawing in place',
    async (page) => {
      await call(page, 'setTool', 'shapes');
      await drag(page, [300, 300], [400, 380]);
      const [before] = await call(page, 'shapes');
      const onScreen = await client(page, before.x, before.y);
      await page.setViewportSize({ width: 2120, height: 1080 });
      await settle(page);
      assert.deepEqual(await view(page), { zoom: 1, panX: -100, panY: 0 });
      assert.deepEqual(await client(page, before.x, before.y), onScreen);
      await page.setViewportSize({ width: 1920, height: 1080 });
    },
  ],
  [
    'a connector released in empty space opens "Add shape" pinned 8 px under its end; "Circle" completes it',
    async (page) => {
      await call(page, 'setTool', 'shapes');
      await drag(page, ...[await client(page, -200, -100), await client(page, -80, -20)]);
      await call(page, 'setTool', 'select');
      await settle(page);
      // The east port's dot is drawn 20 pixels outside the shape at zoom 1.
      const port = await client(page, -60, -60);
      const end = await client(page, 200, 100);
      await drag(page, port, end, { steps: 10, hold: 350 });
      const popup = await page.$('[data-testid="quick-shape-popup"]');
      assert.ok(popup, 'the popup is open');
      assert.match(await popup.innerText(), /Add shape/);
      const r = await popup.boundingBox();
      close(r.y, end[1] + 8, 'popup top', 0.5);
      close(r.x + r.width / 2, end[0], 'popup centre', 0.5);
      assert.deepEqual(await call(page, 'arrows'), [{ endX: 200, endY: 100, routeType: 'elbow' }]);
      await page.click('[aria-label="Circle"]');
      await settle(page);
      const shapes = await call(page, 'shapes');
      assert.deepEqual(
        shapes.map((s) => [s.type, s.width, s.height]),
        [
          ['rectangle', 120, 80],
          ['circle', 80, 80],
        ],
      );
      assert.equal(await page.$('[data-testid="quick-shape-popup"]'), null);
    },
  ],
  [
    'a press on the canvas closes the popup',
    async (page) => {
      await call(page, 'setTool', 'shapes');
      await drag(page, ...[await client(page, -200, -100), await client(page, -80, -20)]);
      await call(page, 'setTool', 'select');
      await settle(page);
      await drag(page, await client(page, -60, -60), await client(page, 200, 100), { steps: 10, hold: 350 });
      assert.ok(await page.$('[data-testid="quick-shape-popup"]'));
      await page.mouse.click(1500, 900);
      await settle(page);
      assert.equal(await page.$('[data-testid="quick-shape-popup"]'), null);
      assert.equal((await call(page, 'arrows')).length, 1);
    },
  ],
  [
    'a callout placed with the callout tool keeps its label editor open and focused',
    async (page) => {
      await call(page, 'setTool', 'callout');
      await settle(page);
      await page.mouse.click(700, 400);
      await page.waitForTimeout(300);
      await settle(page);
      assert.equal(await call(page, 'tool'), 'select');
      assert.equal(await page.evaluate(() => document.activeElement?.tagName), 'INPUT');
      await page.keyboard.type('Hi');
      await page.keyboard.press('Enter');
      await settle(page);
      const text = await page.evaluate(() => window.__whiteboard.store.getState().shapes[0].text);
      assert.equal(text, 'Hi');
    },
  ],
];

await runPageCases(here, cases, async (page) => {
  await page.waitForFunction(() => window.__ready === true && window.__whiteboard.view() !== undefined);
  await settle(page);
});
