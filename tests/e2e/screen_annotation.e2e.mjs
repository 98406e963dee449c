// Screen annotation in the real app over an xterm: opened from the launcher, drawn on with real X
// pointer input, switched to click-through (the overlay's X input shape empties), captured with
// the drawing in the picture, and closed with Escape on the tool bar.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { endProcessGroup, runCases, startApp, startDisplay } from './harness.mjs';

const [binary, , , shapeProbe] = process.argv.slice(2);
const json = { 'Content-Type': 'application/json' };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const screen = await startDisplay({ width: 1280, height: 800 });
const env = { ...process.env, DISPLAY: screen.display };
const probe = (title) => JSON.parse(execFileSync(shapeProbe, [title], { env, encoding: 'utf8' }));
const xdo = (...args) => execFileSync('xdotool', args.map(String), { env });

async function until(check, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/**
 * Pixels of a capture in the accent colour "#359E92", the default colour of every annotation
 * tool, within a small tolerance. A drawing shown faint (a selection box instead of a stroke, a
 * preview half blended in) does not count: only the stroke's own colour does. `box` is the part
 * of the capture to look at.
 */
async function accentPixels(app, capture, box) {
  const r = await app.run(async (c, b) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + c.data;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.width;
    canvas.height = img.height;
    const g = canvas.getContext('2d');
    g.drawImage(img, 0, 0);
    const d = g.getImageData(0, 0, img.width, img.height).data;
    let n = 0;
    for (let y = b.y; y < b.y + b.height; y++)
      for (let x = b.x; x < b.x + b.width; x++) {
        const i = (y * img.width + x) * 4;
        if (Math.abs(d[i] - 0x35) <= 10 && Math.abs(d[i + 1] - 0x9e) <= 10 && Math.abs(d[i + 2] - 0x92) <= 10) n++;
      }
    return n;
  }, capture, box);
  return r.ok;
}

async function drag(from, to, steps = 8) {
  xdo('mousemove', from[0], from[1]);
  xdo('mousedown', 1);
  for (let i = 1; i <= steps; i++)
    xdo('mousemove', Math.round(from[0] + ((to[0] - from[0]) * i) / steps), Math.round(from[1] + ((to[1] - from[1]) * i) / steps));
  xdo('mouseup', 1);
}

/** The web processes of apps on this display. */
function webProcesses() {
  let n = 0;
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      if (!stat.includes('(WebKitWebProces') || stat.slice(stat.lastIndexOf(')') + 2).startsWith('Z')) continue;
      if (readFileSync(`/proc/${entry}/environ`, 'utf8').includes(`DISPLAY=${screen.display}\0`)) n++;
    } catch {
      /* gone meanwhile */
    }
  }
  return n;
}

const xterm = spawn('xterm', ['-geometry', '120x40+0+0', '-bg', 'white'], { env, detached: true, stdio: 'ignore' });
let app;
let ok = false;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const invoke = async (command, args = {}) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  await app.run(() => {
    window.__annotationClosed = 0;
    window.__VANTOREL__.listen('screen-annotation-closed', () => window.__annotationClosed++);
  });
  ok = await runCases([
    [
      'the launcher opens the tool bar and an interactive overlay exactly over the primary monitor',
      async () => {
        const pagesBefore = webProcesses();
        await app.run(async () => {
          for (let i = 0; i < 300 && !document.querySelector('[aria-label="Screen Annotation"]'); i++)
            await new Promise((r) => setTimeout(r, 50));
          document.querySelector('[aria-label="Screen Annotation"]').click();
        });
        const bar = await until(() => probe('annotation-sidebar'), 'the tool bar');
        assert.deepEqual([bar.x, bar.y, bar.width, bar.height], [366, 732, 548, 62]);
        // The pen is picked once the overlay is primed: then it takes the pointer.
        const overlay = await until(() => {
          const o = probe('annotation-overlay');
          return o && o.x === 0 && o.input.length > 0 ? o : null;
        }, 'the interactive overlay');
        assert.deepEqual([overlay.width, overlay.height], [1280, 800]);
        assert.equal(probe('annotation-sidebar').top, true, 'the tool bar stays above the overlay');
        // The overlay's page joins the tool bar's web process: opening both starts one.
        assert.equal(webProcesses(), pagesBefore + 1, 'web processes before and with screen annotation open');
      },
    ],
    [
      'a pen stroke and a rectangle drawn with the X pointer land in a capture of the region',
      async () => {
        const region = { x: 100, y: 100, width: 700, height: 500 };
        // Where the stroke and the rectangle go, in the capture's pixels.
        const penBox = { x: 90, y: 90, width: 320, height: 80 };
        const rectBox = { x: 190, y: 240, width: 320, height: 220 };
        const shot = async () => (await invoke('capture_region', region)).ok;
        // A stroke 300 pixels long and 4 wide. Strokes made before the overlay's page is up are
        // lost, so the stroke is drawn again until one lands; one that never shows in the pen's
        // own colour (a tool pick that never reached the page) fails here.
        await until(async () => {
          await drag([200, 200], [500, 260]);
          return (await accentPixels(app, await shot(), penBox)) >= 600;
        }, 'the pen stroke in the accent colour', 60000);
        // The main window may drive the overlay's functions too: the shapes tool.
        assert.deepEqual(await invoke('eval_annotation_overlay', { name: 'setTool', args: ['rect'] }), { ok: null });
        // A 300 by 200 rectangle with a 4-pixel border in the accent colour.
        await until(async () => {
          await drag([300, 350], [600, 550], 12);
          return (await accentPixels(app, await shot(), rectBox)) >= 2000;
        }, 'the rectangle in the accent colour', 60000);
      },
    ],
    [
      'click-through empties the overlay input shape; interactive fills it again',
      async () => {
        assert.deepEqual(await invoke('set_annotation_interactive', { interactive: false }), { ok: null });
        await until(() => probe('annotation-overlay').input.length === 0, 'an empty input shape');
        assert.deepEqual(await invoke('set_annotation_interactive', { interactive: true }), { ok: null });
        await until(() => probe('annotation-overlay').input.length > 0, 'the input shape back');
      },
    ],
    [
      'script text is no call: it is refused and the overlay goes on',
      async () => {
        const r = await invoke('eval_annotation_overlay', { js: 'document.body.remove()' });
        assert.ok('err' in r, JSON.stringify(r));
        const r2 = await invoke('eval_annotation_overlay', { name: 'eval', args: ['document.body.remove()'] });
        assert.ok('err' in r2, JSON.stringify(r2));
        assert.ok(probe('annotation-overlay'));
      },
    ],
    [
      'Escape on the tool bar closes both windows and tells main',
      async () => {
        const bar = probe('annotation-sidebar');
        xdo('mousemove', bar.x + 20, bar.y + 30);
        xdo('key', 'Escape');
        await until(() => probe('annotation-sidebar') === null && probe('annotation-overlay') === null, 'both closed');
        await until(async () => (await app.run(() => window.__annotationClosed)).ok >= 1, 'screen-annotation-closed');
      },
    ],
    [
      'opened again, the overlay shows nothing of the last drawing, and the pen draws at once',
      async () => {
        // Both windows are kept between annotations; what the last one drew must not come back,
        // not even in the first frames after the overlay shows. The desktop shows through the
        // overlay, the launcher's teal outline too: the screen before it opens is the measure.
        const region = { x: 100, y: 100, width: 700, height: 500 };
        const lastDrawing = [
          { x: 90, y: 90, width: 320, height: 80 },
          { x: 190, y: 240, width: 320, height: 220 },
        ];
        const closed = (await invoke('capture_region', region)).ok;
        const baseline = [];
        for (const box of lastDrawing) baseline.push(await accentPixels(app, closed, box));
        await app.run(() => document.querySelector('[aria-label="Screen Annotation"]').click());
        await until(() => {
          const o = probe('annotation-overlay');
          return o && o.x === 0 && o.input.length > 0;
        }, 'the interactive overlay again');
        for (let i = 0; i < 5; i++) {
          const shot = (await invoke('capture_region', region)).ok;
          // The launcher's buttons change their highlight meanwhile; a stroke adds hundreds.
          for (const [k, box] of lastDrawing.entries()) {
            const n = await accentPixels(app, shot, box);
            assert.ok(n <= baseline[k] + 100, `the last drawing shows: ${n} accent pixels against ${baseline[k]}`);
          }
        }
        // A stroke 300 pixels long below where the old ones were: this annotation has the pen.
        const newBox = { x: 90, y: 390, width: 320, height: 80 };
        await until(async () => {
          await drag([200, 500], [500, 560]);
          return (await accentPixels(app, (await invoke('capture_region', region)).ok, newBox)) >= 600;
        }, 'the new pen stroke', 60000);
        xdo('key', 'Escape');
        await until(() => probe('annotation-overlay') === null, 'the overlay closed again');
      },
    ],
  ]);
} finally {
  await app?.close();
  await endProcessGroup(xterm.pid).catch(() => undefined);
  await screen.stop();
}
process.exit(ok ? 0 : 1);
