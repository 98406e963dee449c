// End-to-end: the whiteboard canvas in the real app, under real pointer and key input. Until the
// main window mounts it, its own page is served to the app as the main window's page.
import assert from 'node:assert/strict';
import { createServer } from 'node:http';
import { existsSync, readFileSync, rmSync, statSync } from 'node:fs';
import { dirname, extname, join, normalize } from 'node:path';
import { fileURLToPath } from 'node:url';
import { bundle } from '../../frontend/tests/pixels/harness.mjs';
import { runCases, startApp, startDisplay } from './harness.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: whiteboard.e2e.mjs <path to vantorel>');
  process.exit(2);
}

const here = dirname(fileURLToPath(import.meta.url));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' };

function serve(dir) {
  const server = createServer((req, res) => {
    const path = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = normalize(join(dir, path === '/' ? 'index.html' : path));
    if (!file.startsWith(dir) || !existsSync(file) || !statSync(file).isFile()) return void res.writeHead(404).end();
    res.writeHead(200, { 'content-type': TYPES[extname(file)] ?? 'application/octet-stream' });
    res.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

const out = await bundle(join(here, '../../frontend/tests/pages/whiteboard'));
const server = await serve(out);
const devUrl = `http://127.0.0.1:${server.address().port}`;
const screen = await startDisplay();
let app;
let ok = false;
try {
  app = await startApp(binary, screen.display, { VANTOREL_DEV_URL: devUrl });
  await app.open(`${devUrl}/index.html`);
  // On a loaded machine the page can take a while; each wait stays inside the script timeout.
  let ready = { ok: null };
  for (let attempt = 0; attempt < 4 && !ready.ok; attempt++) {
    ready = await app.run(async () => {
      for (let i = 0; i < 300 && !document.querySelector('[data-testid="whiteboard-canvas"]'); i++) await new Promise((r) => setTimeout(r, 50));
      const canvas = document.querySelector('[data-testid="whiteboard-canvas"]');
      if (!canvas) return null;
      const r = canvas.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
  }
  const keys = (...values) =>
    app.cmd('POST', '/actions', {
      actions: [{ type: 'key', id: 'kb', actions: values.map((v) => ({ type: 'keyDown', value: v })).concat([...values].reverse().map((v) => ({ type: 'keyUp', value: v }))) }],
    });
  const drag = async (from, to, held = []) => {
    await app.cmd('POST', '/actions', {
      actions: [
        { type: 'key', id: 'kb', actions: [...held.map((v) => ({ type: 'keyDown', value: v })), { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, { type: 'pause', duration: 0 }, ...held.map((v) => ({ type: 'keyUp', value: v }))] },
        {
          type: 'pointer',
          id: 'mouse',
          parameters: { pointerType: 'mouse' },
          actions: [
            { type: 'pointerMove', x: from[0], y: from[1], duration: 0 },
            { type: 'pointerDown', button: 0 },
            { type: 'pointerMove', x: Math.round((from[0] + to[0]) / 2), y: Math.round((from[1] + to[1]) / 2), duration: 50 },
            { type: 'pointerMove', x: to[0], y: to[1], duration: 50 },
            { type: 'pointerUp', button: 0 },
          ],
        },
      ],
    });
    await app.cmd('DELETE', '/actions');
  };
  ok = await runCases([
    [
      'a rectangle drawn with real pointer input is undone with Ctrl+Z',
      async () => {
        assert.ok(ready.ok && ready.ok.width > 300, JSON.stringify(ready));
        await keys('s');
        const x0 = Math.round(ready.ok.left + ready.ok.width / 2 - 100);
        const y0 = Math.round(ready.ok.top + ready.ok.height / 2 - 60);
        await drag([x0, y0], [x0 + 160, y0 + 90]);
        const drawn = await app.run(() => window.__whiteboard.shapes());
        assert.equal(drawn.ok.length, 1, JSON.stringify(drawn));
        assert.equal(drawn.ok[0].type, 'rectangle');
        assert.ok(Math.abs(drawn.ok[0].width - 160) <= 1 && Math.abs(drawn.ok[0].height - 90) <= 1, JSON.stringify(drawn.ok[0]));
        await keys('\uE009', 'z');
        const after = await app.run(() => window.__whiteboard.shapes());
        assert.deepEqual(after.ok, []);
      },
    ],
    [
      'with Space held a drag pans even with the pen selected; without it the pen draws',
      async () => {
        await keys('p');
        const x0 = Math.round(ready.ok.left + ready.ok.width / 2);
        const y0 = Math.round(ready.ok.top + ready.ok.height / 2);
        await drag([x0, y0], [x0 + 100, y0 + 50], [' ']);
        assert.equal((await app.run(() => window.__whiteboard.penStrokes())).ok, 0);
        await drag([x0, y0], [x0 + 40, y0 + 10]);
        assert.equal((await app.run(() => window.__whiteboard.penStrokes())).ok, 1);
        // The view moved by (100, 50): a rectangle drawn 100 left and 60 above the middle lands at (-200, -110).
        await keys('s');
        await drag([x0 - 100, y0 - 60], [x0 - 20, y0 - 10]);
        const [rect] = (await app.run(() => window.__whiteboard.shapes())).ok;
        assert.ok(Math.abs(rect.x + 200) <= 1 && Math.abs(rect.y + 110) <= 1, JSON.stringify({ rect, ready: ready.ok }));
      },
    ],
  ]);
} finally {
  await app?.close();
  screen.stop();
  server.close();
  rmSync(out, { recursive: true, force: true });
}
process.exit(ok ? 0 : 1);
