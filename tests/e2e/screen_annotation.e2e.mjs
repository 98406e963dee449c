// Screen annotation in the real app over an xterm: opened from the launcher, drawn on with real X
// pointer input, switched to click-through (the overlay's X input shape empties), captured with
// the drawing in the picture, and closed with Escape on the tool bar.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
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

/** Pixels of the app's accent colour (the default annotation colour) in a capture. */
/** Pixels of capture `after` that differ from capture `before` of the same region. */
async function changedPixels(app, before, after) {
  const r = await app.run(
    async (a, b) => {
      const read = async (c) => {
        const img = new Image();
        img.src = 'data:image/png;base64,' + c.data;
        await img.decode();
        const canvas = document.createElement('canvas');
        canvas.width = img.width;
        canvas.height = img.height;
        const g = canvas.getContext('2d');
        g.drawImage(img, 0, 0);
        return g.getImageData(0, 0, img.width, img.height).data;
      };
      const [x, y] = [await read(a), await read(b)];
      let n = 0;
      for (let i = 0; i < x.length; i += 4)
        if (Math.abs(x[i] - y[i]) > 8 || Math.abs(x[i + 1] - y[i + 1]) > 8 || Math.abs(x[i + 2] - y[i + 2]) > 8) n++;
      return n;
    },
    before,
    after,
  );
  return r.ok;
}

async function drag(from, to, steps = 8) {
  xdo('mousemove', from[0], from[1]);
  xdo('mousedown', 1);
  for (let i = 1; i <= steps; i++)
    xdo('mousemove', Math.round(from[0] + ((to[0] - from[0]) * i) / steps), Math.round(from[1] + ((to[1] - from[1]) * i) / steps));
  xdo('mouseup', 1);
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
      },
    ],
    [
      'a pen stroke and a rectangle drawn with the X pointer land in a capture of the region',
      async () => {
        const before = (await invoke('capture_region', { x: 100, y: 100, width: 700, height: 500 })).ok;
        await drag([200, 200], [500, 260]);
        // The main window may drive the overlay's functions too: the shapes tool.
        assert.deepEqual(await invoke('eval_annotation_overlay', { name: 'setTool', args: ['rect'] }), { ok: null });
        await sleep(0);
        await until(async () => {
          await drag([300, 350], [600, 550], 4);
          const shot = (await invoke('capture_region', { x: 100, y: 100, width: 700, height: 500 })).ok;
          // Counted as change, not as the accent colour: the drawing is sometimes shown faint.
          return (await changedPixels(app, before, shot)) > 600;
        }, 'the drawing in the capture', 30000);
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
  ]);
} finally {
  await app?.close();
  await endProcessGroup(xterm.pid).catch(() => undefined);
  await screen.stop();
}
process.exit(ok ? 0 : 1);
