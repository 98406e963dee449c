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

/** The image box's content: where image point (0, 0) is on screen and screen pixels per image pixel. */
const imageBox = (page) =>
  page.$eval('[data-testid="editor-image-box"]', (b) => {
    const r = b.getBoundingClientRect();
    return { left: r.left + b.clientLeft, top: r.top + b.clientTop, s: b.clientWidth / 1600 };
  });

/** Whether the scene canvas has ink within 3 screen pixels of window point (x, y). */
const inkNear = (page, x, y) =>
  page.$eval(
    '[data-testid="editor-scene-canvas"]',
    (c, [px, py]) => {
      const r = c.getBoundingClientRect();
      const k = c.width / r.width;
      const bx = Math.round((px - r.left) * k);
      const by = Math.round((py - r.top) * k);
      const d = c.getContext('2d').getImageData(bx - 3, by - 3, 7, 7).data;
      for (let i = 3; i < d.length; i += 4) if (d[i] > 0) return true;
      return false;
    },
    [x, y],
  );

const openBar = (page, id) => page.waitForSelector(`[data-testid="${id}"]`, { timeout: 10000 });

const cases = [
  [
    'a capture opens fitted, is reported painted once with its id, and exports at its own size at any zoom',
    async (page) => {
      await page.waitForFunction(() => window.__editor.rendered().length === 1, null, { timeout: 20000 });
      assert.deepEqual(await page.evaluate(() => window.__editor.rendered()), ['cap-1']);
      const box = await page.$eval('[data-testid="editor-scene-canvas"]', (c) => c.getBoundingClientRect().width);
      assert.ok(near(box, 1600 * SCALE, 1), `shown ${box} wide`);
      // The label tells the size shown, not the zoom step: fitted at 0.91, then twice that.
      const label = () => page.$eval('[aria-label="Reset zoom"]', (b) => b.textContent);
      assert.equal(await label(), '91%');
      await page.evaluate(() => window.__editor.setZoom(2));
      await page.waitForFunction(() => document.querySelector('[aria-label="Reset zoom"]').textContent === '182%');
      await page.evaluate(() => window.__editor.setZoom(1));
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
  [
    'zoomed in and scrolled, the canvases cover only the window and a drawn rectangle lands and shows where the pointer put it',
    async (page) => {
      await page.evaluate(() => window.__editor.setZoom(3));
      await settle(page);
      await page.$eval('[data-testid="editor-scroll"]', (el) => {
        el.scrollLeft = 1500;
        el.scrollTop = 900;
      });
      await settle(page);
      const size = await page.$eval('[data-testid="editor-scene-canvas"]', (c) => {
        const r = c.getBoundingClientRect();
        return [r.width, r.height, c.width, c.height];
      });
      const win = await page.evaluate(() => [window.innerWidth, window.innerHeight, window.devicePixelRatio]);
      assert.ok(size[0] <= win[0] && size[1] <= win[1], `canvas ${size} in window ${win}`);
      assert.ok(size[2] <= Math.ceil(win[0] * win[2]) && size[3] <= Math.ceil(win[1] * win[2]), `buffer ${size}`);
      const box = await imageBox(page);
      const stage = await page.$eval('[data-testid="editor-stage"]', (c) => {
        const r = c.getBoundingClientRect();
        return [r.left + r.width / 2, r.top + r.height / 2];
      });
      // An image point in the middle of what is in view, and the rectangle drawn from it.
      const x0 = Math.round((stage[0] - box.left) / box.s);
      const y0 = Math.round((stage[1] - box.top) / box.s);
      const at = (x, y) => [box.left + x * box.s, box.top + y * box.s];
      await page.keyboard.press('r');
      await drag(page, at(x0, y0), at(x0 + 100, y0 + 60));
      const [rect] = await state(page, (st) => st.shapes.map((r) => [r.x, r.y, r.width, r.height]));
      assert.ok(near(rect[0], x0, 1) && near(rect[1], y0, 1), `rect at ${rect}, pressed at ${x0},${y0}`);
      assert.ok(near(rect[2], 100, 1) && near(rect[3], 60, 1), `rect ${rect}`);
      await page.keyboard.press('v');
      await page.mouse.click(5, 5);
      await settle(page);
      assert.ok(await inkNear(page, ...at(x0 + 50, y0)), 'the top edge is drawn under the pointer');
      assert.ok(!(await inkNear(page, ...at(x0 + 50, y0 - 30))), 'nothing above it');
    },
  ],
  [
    'two selected items get the bar that duplicates, orders and deletes them all',
    async (page) => {
      const ids = await page.evaluate(() => {
        const s = window.__editor.store;
        const d = window.__editor.state().defaults;
        const a = s.addShape({ ...d, type: 'rectangle', x: 200, y: 300, width: 100, height: 80, rotation: 0 });
        const b = s.addShape({ ...d, type: 'rectangle', x: 500, y: 200, width: 100, height: 80, rotation: 0 });
        s.selectMultiple([a, b]);
        return [a, b];
      });
      const bar = await openBar(page, 'multi-selection-bar');
      assert.match(await bar.evaluate((b) => b.textContent), /2 selected/);
      // It stands above the selection's top (image y 200).
      const box = await imageBox(page);
      const barBottom = await bar.evaluate((b) => b.getBoundingClientRect().bottom);
      assert.ok(near(barBottom, box.top + 200 * box.s - 20, 3), `bar bottom ${barBottom}`);
      await page.evaluate(() => window.__editor.setTool('pen'));
      await page.evaluate((i) => window.__editor.store.selectMultiple(i), ids);
      await page.click('[aria-label="Duplicate"]');
      await settle(page);
      assert.equal(await state(page, (st) => st.shapes.length), 4);
      assert.equal(await page.evaluate(() => window.__editor.tool()), 'select');
      await page.click('[aria-label="Delete 2 items"]');
      await settle(page);
      assert.equal(await state(page, (st) => st.shapes.length), 2);
    },
  ],
  [
    'an attachment takes a width typed between 20 and 10000, reverts anything else, and is deleted from its bar',
    async (page) => {
      await page.evaluate(() => {
        const s = window.__editor.store;
        const id = s.addScreenshotImage({
          type: 'screenshot-image',
          x: 300,
          y: 300,
          width: 400,
          height: 200,
          rotation: 0,
          opacity: 100,
          dataUrl: document.createElement('canvas').toDataURL(),
        });
        s.selectScreenshotImage(id);
      });
      await openBar(page, 'image-attachment-toolbar');
      const width = '[aria-label="Width (px)"]';
      const typeInto = async (text, key) => {
        await page.click(width, { clickCount: 3 });
        await page.keyboard.type(text);
        await page.keyboard.press(key);
        await settle(page);
      };
      await typeInto('15', 'Enter');
      assert.equal(await page.$eval(width, (i) => i.value), '400');
      await typeInto('12000', 'Enter');
      assert.equal(await page.$eval(width, (i) => i.value), '400');
      await typeInto('250', 'Enter');
      assert.deepEqual(await state(page, (st) => st.screenshotImages.map((i) => [i.width, i.height])), [[250, 200]]);
      // Escape drops what was typed (it also ends the selection, as everywhere in the editor).
      await typeInto('333', 'Escape');
      assert.deepEqual(await state(page, (st) => st.screenshotImages.map((i) => i.width)), [250]);
      await page.evaluate(() =>
        window.__editor.store.selectScreenshotImage(window.__editor.state().screenshotImages[0].id),
      );
      await openBar(page, 'image-attachment-toolbar');
      await page.click('[data-testid="image-attachment-toolbar"] [aria-label="Delete"]');
      await settle(page);
      assert.equal(await state(page, (st) => st.screenshotImages.length), 0);
    },
  ],
  [
    'a magnifier dragged over a marked spot shows that spot enlarged twice, not the corner of the capture',
    async (page) => {
      await page.evaluate(() => window.__editor.setTool('zoom-in'));
      await settle(page);
      const at = await mapper(page);
      // Image pixels (380, 780) to (460, 860): the red square (400..440) with its white centre.
      await drag(page, at(380, 780), at(460, 860), 10);
      await page.waitForFunction(() => window.__editor.insetPixels() !== null, null, { timeout: 10000 });
      const inset = await page.evaluate(() => window.__editor.insetPixels());
      const r = inset.sourceRect;
      assert.ok(near(r.x, 380, 2) && near(r.y, 780, 2) && near(r.width, 80, 3), JSON.stringify(r));
      // The pattern's colour at an image point, and the inset's pixel that shows it (5 pixels of
      // frame, then two inset pixels per image pixel).
      const expected = (x, y) => {
        if (x >= 410 && x < 430 && y >= 810 && y < 830) return [255, 255, 255];
        if (x >= 400 && x < 440 && y >= 800 && y < 840) return [224, 32, 32];
        return x < 800 && y < 500 ? [240, 192, 32] : [48, 96, 192];
      };
      const shown = (x, y) => {
        const i = (Math.round(5 + (x - r.x) * 2) + Math.round(5 + (y - r.y) * 2) * inset.width) * 4;
        return inset.data.slice(i, i + 3);
      };
      // Points a few pixels away from every colour edge, so smoothing does not blur them.
      for (const [x, y] of [
        [420, 820],
        [405, 805],
        [435, 835],
        [392, 820],
        [420, 850],
        [450, 792],
      ]) {
        const got = shown(x + 0.5, y + 0.5);
        const want = expected(x, y);
        assert.ok(
          got.every((v, k) => Math.abs(v - want[k]) <= 12),
          `image (${x}, ${y}) shows ${got}, wanted ${want}`,
        );
      }
    },
  ],
  [
    'spotlights and magnifier insets each get a delete button while their tool is out',
    async (page) => {
      await page.evaluate(() => {
        const s = window.__editor.store;
        s.setSpotlights(
          [{ id: 'sp-1', x: 100, y: 100, width: 200, height: 150, shape: 'rectangle', dimOpacity: 60 }],
          'skip',
        );
        s.setZooms(
          [
            {
              id: 'z-1',
              sourceRect: { x: 0, y: 0, width: 50, height: 50 },
              displayRect: { x: 700, y: 300, width: 100, height: 100 },
              bitmap: null,
            },
          ],
          'skip',
        );
        window.__editor.setTool('spotlight');
      });
      await settle(page);
      assert.equal(await page.$$eval('[aria-label="Delete magnifier"]', (b) => b.length), 0);
      const box = await imageBox(page);
      const spot = await page.$eval('[aria-label="Delete spotlight"]', (b) => {
        const r = b.getBoundingClientRect();
        return [r.left, r.top];
      });
      assert.ok(
        near(spot[0], box.left + 300 * box.s + 8, 2) && near(spot[1], box.top + 100 * box.s - 16, 2),
        `at ${spot}`,
      );
      await page.click('[aria-label="Delete spotlight"]');
      await settle(page);
      assert.equal(await state(page, (st) => st.spotlights.length), 0);
      await page.evaluate(() => window.__editor.setTool('zoom-in'));
      await settle(page);
      await page.click('[aria-label="Delete magnifier"]');
      await settle(page);
      assert.equal(await state(page, (st) => st.zooms.length), 0);
    },
  ],
  [
    'a highlighter stroke selected with the select tool gets its own options bar, which shows and edits that stroke',
    async (page) => {
      await page.evaluate(() => {
        const s = window.__editor.store;
        const id = s.addHighlighterStroke({
          type: 'highlighter',
          points: [
            { x: 300, y: 300, pressure: 0.5, timestamp: 0 },
            { x: 600, y: 320, pressure: 0.5, timestamp: 1 },
          ],
          color: '#FF00AA',
          width: 20,
          opacity: 50,
          tipStyle: 'round',
        });
        window.__editor.setTool('select');
        s.selectHighlighterStroke(id);
      });
      const disc = await page.waitForSelector('[aria-label="Color"] span', { timeout: 10000 });
      assert.equal(await disc.evaluate((d) => getComputedStyle(d).backgroundColor), 'rgb(255, 0, 170)');
      await page.click('[aria-label="Delete"]');
      await settle(page);
      assert.equal(await state(page, (st) => st.highlighterStrokes.length), 0);
    },
  ],
  [
    'a selected effect region opens the effects panel, whose close ends the selection and the effect tool; a selected callout shows its card',
    async (page) => {
      await page.evaluate(() => {
        const s = window.__editor.store;
        const id = s.addEffectRegion({
          type: 'effect',
          effectType: 'blur',
          points: [
            { x: 400, y: 400, pressure: 0.5, timestamp: 0 },
            { x: 700, y: 420, pressure: 0.5, timestamp: 1 },
          ],
          strokeWidth: 40,
          opacity: 100,
          blurRadius: 8,
          pixelSize: 10,
          redactColor: '#000000',
        });
        window.__editor.setTool('blur');
        s.selectEffectRegion(id);
      });
      await page.waitForFunction(() => document.body.textContent.includes('editing'), null, { timeout: 10000 });
      await page.click('[aria-label="Close"]');
      await settle(page);
      assert.equal(await state(page, (st) => st.selectedEffectRegionId), null);
      assert.equal(await page.evaluate(() => window.__editor.tool()), 'select');
      await page.evaluate(() => {
        const s = window.__editor.store;
        const id = s.addShape({
          ...window.__editor.state().defaults,
          type: 'callout',
          x: 600,
          y: 400,
          width: 40,
          height: 40,
          rotation: 0,
          calloutMode: 'number',
          calloutVariant: 'number',
          calloutNumber: 1,
        });
        s.selectShape(id);
      });
      await page.waitForSelector('[aria-label="Add custom starting number"]', { state: 'visible', timeout: 10000 });
    },
  ],
  [
    'the spotlight panel edits the spotlight just drawn: Circle turns it and the next one into circles',
    async (page) => {
      await page.keyboard.press('Shift+Z');
      const at = await mapper(page);
      await drag(page, at(300, 200), at(700, 500));
      await page.waitForSelector('button:has-text("Circle")', { timeout: 10000 });
      assert.equal(await state(page, (s) => s.spotlights[0]?.shape), 'rectangle');
      await page.click('button:has-text("Circle")');
      await settle(page);
      assert.deepEqual(
        await state(page, (s) => s.spotlights.map((sp) => sp.shape)),
        ['circle'],
        'the drawn spotlight turned into a circle',
      );
      assert.equal(await page.$eval('button:has-text("Circle")', (b) => b.getAttribute('aria-pressed')), 'true');
      await drag(page, at(900, 200), at(1200, 500));
      assert.deepEqual(await state(page, (s) => s.spotlights.map((sp) => sp.shape)), ['circle', 'circle']);
    },
  ],
  [
    'a recording open for annotation: tools in a column at the left that can be moved, zoom at 124, no footer',
    async (page) => {
      assert.ok(await page.$('text=v2.1.0'), 'a screenshot has the footer');
      await page.evaluate(() => window.__editor.openRecording('video-1'));
      await page.waitForSelector('[data-testid="vertical-tool-column"]', { timeout: 10000 });
      const geometry = await page.evaluate(() => {
        const col = document.querySelector('[data-testid="vertical-tool-column"]').getBoundingClientRect();
        const bar = document.querySelector('[data-testid="screenshot-toolbar"]').getBoundingClientRect();
        const zoom = document.querySelector('[data-testid="zoom-control"]').getBoundingClientRect();
        const scroll = getComputedStyle(document.querySelector('[data-testid="editor-scroll"]'));
        return {
          col: [col.left, col.top, col.width, window.innerHeight - col.bottom],
          barInside: bar.left >= col.left && bar.right <= col.right && bar.height > bar.width,
          bar: [bar.left, bar.right, bar.width, bar.height],
          zoomBottom: window.innerHeight - zoom.bottom,
          padding: [scroll.paddingLeft, scroll.paddingBottom],
          footer: document.body.innerText.includes('v2.1.0'),
          modeSwitch: !!document.querySelector('[title="The Editor"]'),
        };
      });
      assert.deepEqual(geometry.col, [0, 60, 56, 112]);
      assert.ok(geometry.barInside, `the tools stand upright in the column: ${JSON.stringify(geometry)}`);
      assert.equal(geometry.zoomBottom, 124);
      assert.deepEqual(geometry.padding, ['72px', '128px']);
      assert.equal(geometry.footer, false);
      assert.equal(geometry.modeSwitch, false);
      // Every tool is reachable by the pointer: the pen is chosen by a click.
      await page.click('[data-testid="vertical-tool-column"] [title="Pen (P)"]');
      assert.equal(await page.evaluate(() => window.__editor.tool()), 'pen');
      // Grabbed below its tools, the column follows the pointer and stays.
      const col = await page.$eval('[data-testid="vertical-tool-column"]', (c) => c.getBoundingClientRect().bottom);
      await drag(page, [28, col - 10], [328, col - 110]);
      const moved = await page.$eval('[data-testid="vertical-tool-column"]', (c) => {
        const r = c.getBoundingClientRect();
        return [r.left, r.bottom];
      });
      assert.ok(near(moved[0], 300, 1) && moved[1] < col - 60, `moved to ${moved}`);
    },
  ],
  [
    'a text item picked with the select tool gets the text bar, which restyles it',
    async (page) => {
      await page.evaluate(() => {
        const s = window.__editor.store;
        s.addTextItem({
          fontFamily: 'Inter',
          color: '#1F1F20',
          opacity: 100,
          type: 'text',
          text: 'Hello',
          x: 400,
          y: 300,
          fontSize: 40,
        });
      });
      await settle(page);
      const at = await mapper(page);
      const id = await state(page, (s) => s.textItems[0].id);
      const box = await state(page, (s) => [s.textItems[0].x, s.textItems[0].y]);
      await page.mouse.click(...at(box[0] + 20, box[1] + 10));
      await page.waitForSelector('.inline-text-toolbar', { state: 'visible', timeout: 10000 });
      await page.click('.inline-text-toolbar [aria-label="Bold"]');
      await page.click('.inline-text-toolbar [aria-label="Increase size"]');
      await settle(page);
      const item = await state(page, (s) => s.textItems[0]);
      assert.equal(item.id, id);
      assert.equal(item.bold, true, JSON.stringify(item));
      assert.ok(item.fontSize > 40, `size ${item.fontSize}`);
    },
  ],
  [
    'the zoom keys step and reset the zoom, and a wheel notch over the image zooms by its formula',
    async (page) => {
      const zoomIs = (z) =>
        page
          .waitForFunction((v) => Math.abs(window.__editor.zoom() - v) < 1e-9, z, { timeout: 10000 })
          .catch(async () => assert.fail(`zoom ${await page.evaluate(() => window.__editor.zoom())}, wanted ${z}`));
      await page.keyboard.press('Control+Equal');
      await zoomIs(1.1);
      // Each step is taken from the level before: 1.1 lies in the steps of 0.25.
      await page.keyboard.press('Control+Minus');
      await zoomIs(0.85);
      await page.keyboard.press('Control+0');
      await zoomIs(1);
      await page.evaluate(() => window.__editor.setZoom(2));
      await settle(page);
      const p = (await mapper(page))(700, 450);
      await page.mouse.move(p[0], p[1]);
      // One notch of 100 pixel units up: 2 × (1 + 100 × 0.004).
      await page.mouse.wheel(0, -100);
      await zoomIs(2.8);
      await page.keyboard.press('Control+0');
      await zoomIs(1);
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
