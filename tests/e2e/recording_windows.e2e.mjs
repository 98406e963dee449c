// The windows around a recording in the real app: the border frame (its X shapes, its place and
// that it stays out of the recorded rectangle) and the camera bubble with WebKit's stand-in
// camera, and without any camera.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { runCases, startApp, startDisplay } from './harness.mjs';

const [binary, , , shapeProbe] = process.argv.slice(2);
const json = { 'Content-Type': 'application/json' };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const screen = await startDisplay({ width: 1280, height: 800 });

const probe = (title) =>
  JSON.parse(execFileSync(shapeProbe, [title], { env: { ...process.env, DISPLAY: screen.display }, encoding: 'utf8' }));

async function until(check, what, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Counts of red frame pixels, of the bubble's dark background, and of distinct colours in a capture.
async function pixels(app, result) {
  const r = await app.run(async (c) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + c.data;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    let red = 0;
    let dark = 0;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) {
      if (d[i] > 120 && d[i + 1] < 90 && d[i + 2] < 90) red++;
      if (Math.abs(d[i] - 0x1a) < 6 && Math.abs(d[i + 1] - 0x1a) < 6 && Math.abs(d[i + 2] - 0x2e) < 6) dark++;
      colours.add((d[i] >> 4) * 256 + (d[i + 1] >> 4) * 16 + (d[i + 2] >> 4));
    }
    return { red, dark, colours: colours.size, total: d.length / 4 };
  }, result);
  return r.ok;
}

async function session(env = {}) {
  const app = await startApp(binary, screen.display, env);
  await app.open('app://localhost/index.html');
  const invoke = async (command, args = {}) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  const capture = async (x, y, width, height) => (await invoke('capture_region', { x, y, width, height })).ok;
  return { app, invoke, capture };
}

let s;
try {
  s = await session({ VANTOREL_MOCK_CAMERA: '1' });
  const { app, invoke, capture } = s;
  const bubble = { size: 140, regionX: 100, regionY: 100, regionW: 600, regionH: 500 };
  const ok = await runCases([
    [
      'without their windows, hide and move do nothing and the bubble has no position',
      async () => {
        assert.deepEqual(await invoke('hide_region_border'), { ok: null });
        assert.deepEqual(await invoke('hide_webcam_bubble'), { ok: null });
        assert.deepEqual(await invoke('move_webcam', { x: 5, y: 5, rx: 0, ry: 0, rw: 10, rh: 10, size: 5 }), { ok: null });
        assert.deepEqual(await invoke('get_webcam_pos'), { err: 'No webcam window' });
        assert.equal(probe('recording-border'), null);
      },
    ],
    [
      'the border frames the rectangle 6 px outside it, on top, click-through, and is never in its picture',
      async () => {
        assert.deepEqual(await invoke('show_region_border', { x: 100, y: 100, width: 800, height: 600 }), { ok: null });
        const w = await until(() => {
          const p = probe('recording-border');
          return p && p.x === 94 && p.y === 94 && p.width === 812 && p.height === 612 && p;
        }, 'the border at 94,94 812x612');
        assert.equal(w.top, true);
        assert.deepEqual(w.input, [], 'the input shape is empty');
        // Only a band along the edges is part of the window: nothing of it lies over the rectangle.
        for (const [x, y, wd, ht] of w.bounding) {
          const inside = x + wd > 6 && x < 806 && y + ht > 6 && y < 606;
          assert.ok(!inside, `bounding rectangle ${[x, y, wd, ht]} reaches into the recorded rectangle`);
        }
        // The frame shows on the screen around the rectangle and never inside it.
        await until(async () => (await pixels(app, await capture(94, 94, 812, 612))).red > 1000, 'the red frame');
        assert.equal((await pixels(app, await capture(100, 100, 800, 600))).red, 0);
      },
    ],
    [
      'a second show moves the same window; hide removes it',
      async () => {
        const before = probe('recording-border');
        assert.deepEqual(await invoke('show_region_border', { x: 300, y: 200, width: 200, height: 100 }), { ok: null });
        const after = await until(() => {
          const p = probe('recording-border');
          return p && p.x === 294 && p.y === 194 && p.width === 212 && p.height === 112 && p;
        }, 'the border moved');
        assert.ok(before && after);
        assert.deepEqual(after.input, []);
        assert.deepEqual(await invoke('hide_region_border'), { ok: null });
        await until(() => probe('recording-border') === null, 'the border gone');
      },
    ],
    [
      'the bubble shows the camera and is moved only within its rectangle',
      async () => {
        assert.deepEqual(await invoke('show_webcam_bubble', { x: 116, y: 444, ...bubble }), { ok: null });
        assert.deepEqual(await invoke('get_webcam_pos'), { ok: { x: 116, y: 444 } });
        // The stand-in camera's moving picture: many colours where the dark background was.
        await until(async () => {
          const p = await pixels(app, await capture(126, 454, 120, 120));
          return p.colours > 20 && p.dark < p.total / 2;
        }, 'the camera picture in the bubble');
        assert.deepEqual(await invoke('move_webcam', { x: 5000, y: -40, rx: 100, ry: 100, rw: 600, rh: 500, size: 140 }), {
          ok: null,
        });
        await until(async () => (await invoke('get_webcam_pos')).ok?.x === 560, 'the bubble at the right edge');
        assert.deepEqual((await invoke('get_webcam_pos')).ok, { x: 560, y: 100 });
        assert.deepEqual(await invoke('hide_webcam_bubble'), { ok: null });
        assert.deepEqual(await invoke('get_webcam_pos'), { err: 'No webcam window' });
      },
    ],
  ]);
  await s.app.close();
  s = null;

  // A machine without a camera.
  s = await session();
  const noCamera = await runCases([
    [
      'without a camera the bubble says "Camera unavailable"',
      async () => {
        assert.deepEqual(await s.invoke('show_webcam_bubble', { x: 200, y: 200, ...bubble }), { ok: null });
        await until(async () => {
          const p = await pixels(s.app, await s.capture(200, 200, 140, 140));
          return p.red > 20 && p.dark > p.total / 2 && p;
        }, 'the red text on the dark bubble');
      },
    ],
  ]);
  process.exitCode = ok && noCamera ? 0 : 1;
} finally {
  await s?.app.close();
  await screen.stop();
}
