// End-to-end: a region capture opens in the screenshot editor of the real app, where a rectangle,
// an arrow, a pen stroke and a text are drawn with real pointer and key input, undone and redone,
// the image is cropped, and the result is copied to the clipboard and read back at its size; a
// second capture then starts with nothing drawn and nothing to undo.
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runCases, startApp, startDisplay, until } from './harness.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: editor.e2e.mjs <path to vantorel>');
  process.exit(2);
}

const json = { 'Content-Type': 'application/json' };
const screen = await startDisplay();
let app;
let ok = false;
try {
  // The desktop: blue, with a red 16 px square every 64 px whose top-left corner lies at screen
  // (460, 390), the middle of the magnifier's source below (image point (360, 290) of the capture
  // at (100, 100)). The tile starts at the screen's origin.
  const TILE = 64;
  const SQUARE = { x: 460 % TILE, y: 390 % TILE, size: 16 };
  const tile = join(mkdtempSync(join(tmpdir(), 'editor-e2e-')), 'tile.xbm');
  const bytes = [];
  for (let y = 0; y < TILE; y++)
    for (let bx = 0; bx < TILE / 8; bx++) {
      let byte = 0;
      for (let bit = 0; bit < 8; bit++) {
        const x = bx * 8 + bit;
        if (x >= SQUARE.x && x < SQUARE.x + SQUARE.size && y >= SQUARE.y && y < SQUARE.y + SQUARE.size) byte |= 1 << bit;
      }
      bytes.push(`0x${byte.toString(16).padStart(2, '0')}`);
    }
  writeFileSync(tile, `#define tile_width ${TILE}\n#define tile_height ${TILE}\nstatic unsigned char tile_bits[] = {\n${bytes.join(', ')}\n};\n`);
  execFileSync('xsetroot', ['-bitmap', tile, '-fg', '#ff0000', '-bg', '#2050d0'], { env: { ...process.env, DISPLAY: screen.display } });
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  // The launcher resets the capture state as it starts; a capture begins once it has settled.
  await app.run(async () => {
    for (let i = 0; i < 300 && document.documentElement.dataset.view !== 'compact'; i++) await new Promise((r) => setTimeout(r, 50));
    await new Promise((r) => setTimeout(r, 1500));
  });
  const invoke = (command, args) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  const waitIn = (fn, ...args) => app.run(fn, ...args);
  const state = async () =>
    (
      await app.run(() => {
        const el = document.querySelector('[data-testid="screenshot-canvas"]');
        return el && { ...el.dataset };
      })
    ).ok;
  const keys = (...values) => app.keys(...values);
  const pointer = async (steps) => {
    await app.cmd('POST', '/actions', {
      actions: [{ type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' }, actions: steps }],
    });
    await app.cmd('DELETE', '/actions');
  };
  const drag = (from, to) =>
    pointer([
      { type: 'pointerMove', x: from[0], y: from[1], duration: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerMove', x: Math.round((from[0] + to[0]) / 2), y: Math.round((from[1] + to[1]) / 2), duration: 50 },
      { type: 'pointerMove', x: to[0], y: to[1], duration: 50 },
      { type: 'pointerUp', button: 0 },
    ]);
  const click = (at) =>
    pointer([
      { type: 'pointerMove', x: at[0], y: at[1], duration: 0 },
      { type: 'pointerDown', button: 0 },
      { type: 'pointerUp', button: 0 },
    ]);
  /** Counts of shapes, arrows, pen strokes and text items, read from the surface's own attributes. */
  const counts = async () => {
    const s = await state();
    return [s.shapes, s.arrows, s.pens, s.texts].map(Number);
  };
  let box = null;
  /** Reads where the image sits once the editor's layout has stopped moving: a loaded machine may
   * still be fitting the window when the first frame is painted. */
  const measure = async () => {
    const measured = await waitIn(async () => {
      const read = () => {
        const c = document.querySelector('[data-testid="editor-scene-canvas"]');
        if (!c) return null;
        const b = c.getBoundingClientRect();
        return { left: b.left, top: b.top, scale: b.width / 800 };
      };
      // The window is shown before the window manager has given it the work area; on two busy
      // processors the page reaches that size seconds later, after layout has looked still.
      for (let i = 0; i < 1200 && !(window.innerWidth === screen.availWidth && window.innerHeight === screen.availHeight); i++)
        await new Promise((res) => setTimeout(res, 50));
      let last = null;
      let still = 0;
      for (let i = 0; i < 200 && still < 4; i++) {
        await new Promise((res) => setTimeout(res, 50));
        const now = read();
        still = now && last && JSON.stringify(now) === JSON.stringify(last) ? still + 1 : 0;
        last = now;
      }
      return last;
    });
    box = measured.ok;
  };
  /** The window point showing image point (x, y). */
  const at = (x, y) => [Math.round(box.left + x * box.scale), Math.round(box.top + y * box.scale)];

  ok = await runCases([
    [
      'a region capture opens in the editor and is reported painted',
      async () => {
        const r = await app.run(async (h) => {
          const bridge = window.__VANTOREL__;
          let rendered = null;
          window.addEventListener('editor-screenshot-rendered', (e) => (rendered = e.detail));
          bridge.listen('start-region-selection', () =>
            bridge.invoke('plugin:event|emit', JSON.stringify({ event: 'region-selection-ready', payload: null }), h),
          );
          await bridge.invoke('start_region_capture', '{}', h);
          await bridge.invoke('complete_region_capture', JSON.stringify({ x: 100, y: 100, width: 800, height: 500 }), h);
          // Capture, decode and first paint take many seconds on two busy processors.
          for (const end = Date.now() + 60000; !rendered && Date.now() < end; ) await new Promise((res) => setTimeout(res, 50));
          return rendered;
        }, json);
        assert.ok(r.ok, `painted notice ${JSON.stringify(r)}`);
        await measure();
        assert.ok(box && box.scale > 0.3, JSON.stringify(box));
      },
    ],
    [
      'a magnifier drawn with the real pointer shows what lies under its source, twice as large',
      async () => {
        await measure();
        const env = { ...process.env, DISPLAY: screen.display };
        const [sx, sy] = (await app.run(() => [window.screenX, window.screenY])).ok;
        const onScreen = (x, y) => at(x, y).map((v, i) => String(v + (i === 0 ? sx : sy)));
        const zooms = async () => Number((await state())?.zooms);
        // The pointer over the image first: with no window manager the keys go where it is.
        spawnSync('xdotool', ['mousemove', ...onScreen(200, 400), 'key', 'z'], { env });
        spawnSync('xdotool', ['mousemove', ...onScreen(300, 250), 'mousedown', '1', 'mousemove', ...onScreen(360, 290), 'mousemove', ...onScreen(420, 330), 'mouseup', '1'], { env });
        assert.equal(await until(zooms, (n) => n === 1, 30000), 1, 'no magnifier');
        // The pointer leaves the inset, so nothing hovers over what is read.
        spawnSync('xdotool', ['mousemove', ...onScreen(700, 60)], { env });
        // Image point (360 + k, 290 + k) of the inset shows the source's middle moved by k / 2: red
        // where k / 2 falls in the square (0 to 16), blue around it. Unmagnified, k = 24 would be
        // blue; the capture's corner, shown by mistake, holds no red at all.
        const offsets = [-20, 8, 16, 24, 44, 60];
        const expected = offsets.map((k) => (k / 2 >= 0 && k / 2 < SQUARE.size ? 'red' : 'blue'));
        const seen = async () => {
          const points = offsets.map((k) => at(360 + k, 290 + k));
          const [x0, y0] = at(330, 260);
          const [x1, y1] = at(360 + 70, 290 + 70);
          const region = { x: x0 + sx, y: y0 + sy, width: x1 - x0, height: y1 - y0 };
          const grabbed = await invoke('capture_region', region);
          if (!grabbed.ok) return null;
          return (
            await app.run(
              async (r, pts, ox, oy) => {
                const img = new Image();
                img.src = 'data:image/png;base64,' + r.data;
                await img.decode();
                const c = document.createElement('canvas');
                c.width = img.width;
                c.height = img.height;
                const g = c.getContext('2d');
                g.drawImage(img, 0, 0);
                return pts.map(([x, y]) => {
                  const [red, , blue] = g.getImageData(x - ox, y - oy, 1, 1).data;
                  return red > 180 && blue < 90 ? 'red' : blue > 150 && red < 90 ? 'blue' : `${red},${blue}`;
                });
              },
              grabbed.ok,
              points,
              x0,
              y0,
            )
          ).ok;
        };
        assert.deepEqual(await until(seen, (v) => JSON.stringify(v) === JSON.stringify(expected), 30000), expected);
        // Taken away again, so the cases below start with no inset.
        await keys('\uE009', 'z');
        assert.equal(await until(zooms, (n) => n === 0, 10000), 0);
      },
    ],
    [
      'a rectangle, an arrow, a pen stroke and a text drawn with real input; undone and redone',
      async () => {
        await measure();
        await keys('r');
        await drag(at(50, 50), at(250, 200));
        await keys('a');
        await drag(at(300, 100), at(500, 300));
        await keys('p');
        await drag(at(550, 50), at(750, 150));
        await keys('t');
        await click(at(100, 400));
        await waitIn(async () => {
          for (let i = 0; i < 100 && document.activeElement?.tagName !== 'TEXTAREA'; i++) await new Promise((res) => setTimeout(res, 30));
        });
        await keys('H');
        await keys('i');
        await keys('\uE007');
        assert.deepEqual(await counts(), [1, 1, 1, 1]);
        await keys('\uE009', 'z');
        await keys('\uE009', 'z');
        await keys('\uE009', 'z');
        assert.deepEqual(await counts(), [1, 1, 0, 0]);
        await keys('\uE009', 'y');
        assert.deepEqual(await counts(), [1, 1, 1, 0]);
      },
    ],
    [
      'a crop by the crop tool cuts the screenshot and keeps the items over what they marked',
      async () => {
        await measure();
        await keys('c');
        await drag(at(20, 20), at(620, 420));
        await keys('\uE007');
        const size = await waitIn(async () => {
          for (const end = Date.now() + 60000; Date.now() < end; ) {
            const c = document.querySelector('[data-testid="screenshot-canvas"]');
            if (c && c.dataset.imageWidth !== '800') return [c.dataset.imageWidth, c.dataset.imageHeight].map(Number);
            await new Promise((res) => setTimeout(res, 50));
          }
          return null;
        });
        assert.ok(size.ok && Math.abs(size.ok[0] - 600) <= 2 && Math.abs(size.ok[1] - 400) <= 2, JSON.stringify(size));
        assert.deepEqual(await counts(), [1, 1, 1, 0]);
      },
    ],
    [
      'a magnifier and a spotlight drawn with real input stay with every item through the whiteboard and back',
      async () => {
        await measure();
        const overlays = async () => {
          const s = await state();
          return s && [Number(s.zooms), Number(s.spotlights)];
        };
        const until = async (probe, accept, ms = 30000) => {
          let v;
          for (const end = Date.now() + ms; Date.now() < end; await new Promise((r) => setTimeout(r, 100)))
            if (accept((v = await probe()))) break;
          return v;
        };
        await keys('z');
        await drag(at(300, 250), at(420, 330));
        assert.deepEqual(await until(overlays, (v) => v?.[0] === 1), [1, 0], 'the magnifier');
        await keys('\uE008', 'z');
        await drag(at(40, 240), at(200, 360));
        assert.deepEqual(await until(overlays, (v) => v?.[1] === 1), [1, 1], 'the spotlight');
        const toggle = () =>
          app.run(
            (h) => window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'trigger-whiteboard-toggle', payload: {} }), h),
            json,
          );
        const view = async () => (await app.run(() => document.documentElement.dataset.view)).ok;
        await toggle();
        assert.equal(await until(view, (v) => v === 'whiteboard'), 'whiteboard');
        await toggle();
        assert.equal(await until(view, (v) => v === 'editor'), 'editor');
        await until(state, (s) => s !== null);
        assert.deepEqual(await until(overlays, (v) => v?.[0] === 1 && v?.[1] === 1, 10000), [1, 1], 'back in the editor');
        assert.deepEqual(await counts(), [1, 1, 1, 0]);
      },
    ],
    [
      'Copy puts the annotated image on the clipboard at its size',
      async () => {
        const copied = await waitIn(async () => {
          document.querySelector('[data-testid="editor-copy"]').click();
          // Rendering and encoding the image for the clipboard takes seconds on a busy machine.
          for (const end = Date.now() + 60000; Date.now() < end; ) {
            const b = document.querySelector('[data-testid="editor-copy"]');
            if (b.dataset.copied !== 'idle') return b.dataset.copied;
            await new Promise((res) => setTimeout(res, 50));
          }
          return null;
        });
        assert.equal(copied.ok, 'done');
        const back = await invoke('plugin:clipboard-manager|read_image', {});
        assert.ok(back.ok, JSON.stringify(back).slice(0, 200));
        assert.ok(Math.abs(back.ok.width - 600) <= 2 && Math.abs(back.ok.height - 400) <= 2, `${back.ok.width}x${back.ok.height}`);
      },
    ],
    [
      'a second capture starts clean: none of the old items, nothing to undo',
      async () => {
        const r = await app.run(async (h) => {
          const bridge = window.__VANTOREL__;
          const before = document.querySelector('[data-testid="screenshot-canvas"]')?.dataset.imageWidth;
          let rendered = false;
          window.addEventListener('editor-screenshot-rendered', () => (rendered = true), { once: true });
          await bridge.invoke('start_region_capture', '{}', h);
          await bridge.invoke('complete_region_capture', JSON.stringify({ x: 50, y: 60, width: 700, height: 450 }), h);
          for (const end = Date.now() + 60000; !rendered && Date.now() < end; ) await new Promise((res) => setTimeout(res, 50));
          return { rendered, before };
        }, json);
        assert.ok(r.ok?.rendered, `painted notice ${JSON.stringify(r)}`);
        await waitIn(async () => {
          for (let i = 0; i < 1200 && document.querySelector('[data-testid="screenshot-canvas"]')?.dataset.imageWidth !== '700'; i++)
            await new Promise((res) => setTimeout(res, 50));
        });
        assert.equal((await state()).imageWidth, '700');
        assert.deepEqual(await counts(), [0, 0, 0, 0]);
        await keys('\uE009', 'z');
        await keys('\uE009', 'z');
        assert.deepEqual(await counts(), [0, 0, 0, 0]);
      },
    ],
  ]);
} finally {
  await app?.close();
  await screen.stop();
}
process.exit(ok ? 0 : 1);
