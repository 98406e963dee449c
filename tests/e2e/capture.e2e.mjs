// Screen capture through the real app: grabs of the Xvfb screen and the region-selection road.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readCapture, runCases, startApp, startDisplay, until } from './harness.mjs';

const binary = process.argv[2];
const screen = await startDisplay();
const json = { 'Content-Type': 'application/json' };
let app;
try {
  execFileSync('xsetroot', ['-solid', '#ff0000'], { env: { ...process.env, DISPLAY: screen.display } });
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const invoke = (command, args) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  // The size and one pixel of a CaptureResult, as [width, height, r, g, b, a].
  const pixel = async (result, x, y) => {
    const r = await readCapture(app, result, x, y);
    return r.ok ? { ok: [r.ok.width, r.ok.height, ...r.ok.pixel] } : r;
  };

  const ok = await runCases([
    [
      'capture_fullscreen returns the whole screen as PNG',
      async () => {
        const r = await invoke('capture_fullscreen', {});
        assert.equal(r.ok.width, 1920);
        assert.equal(r.ok.height, 1080);
        assert.ok(r.ok.data.startsWith('iVBORw0KGgo'));
        assert.deepEqual((await pixel(r.ok, 3, 3)).ok, [1920, 1080, 255, 0, 0, 255]);
      },
    ],
    [
      'capture_region past the right edge keeps to the screen',
      async () => {
        const r = await invoke('capture_region', { x: 1900, y: 0, width: 100, height: 10 });
        assert.ok(r.ok, JSON.stringify(r));
        assert.deepEqual((await pixel(r.ok, 5, 5)).ok.slice(2), [255, 0, 0, 255]);
      },
    ],
    [
      'a region selection: start, ready, complete with a circle',
      async () => {
        const r = await app.run(async (h) => {
          const bridge = window.__VANTOREL__;
          const seen = [];
          bridge.listen('start-region-selection', (e, id, p) => {
            seen.push(['start', p.width, p.height]);
            bridge.invoke('plugin:event|emit', JSON.stringify({ event: 'region-selection-ready', payload: null }), h);
          });
          bridge.listen('region-selection-shown', () => seen.push(['shown']));
          bridge.listen('region-capture-complete', (e, id, p) => seen.push(['complete', p.width, p.height]));
          const frozen = await bridge.invoke('start_region_capture', '{}', h);
          const done = await bridge.invoke(
            'complete_region_capture',
            JSON.stringify({ x: 10, y: 20, width: 100, height: 100, isCircle: true }),
            h,
          );
          // The completion event reaches the page after the command's answer.
          while (!seen.some(([kind]) => kind === 'complete')) await new Promise((res) => setTimeout(res, 20));
          return { frozen: [frozen.width, frozen.height], done, seen };
        }, json);
        assert.deepEqual(r.ok.frozen, [1920, 1080]);
        assert.deepEqual(r.ok.seen, [['start', 1920, 1080], ['shown'], ['complete', 100, 100]]);
        // Inside the circle the screen's red; the corner is outside it and transparent.
        assert.deepEqual((await pixel(r.ok.done, 50, 50)).ok, [100, 100, 255, 0, 0, 255]);
        assert.equal((await pixel(r.ok.done, 1, 1)).ok[5], 0);
      },
    ],
    [
      'completing again without a selection fails',
      async () => {
        const r = await invoke('complete_region_capture', { x: 0, y: 0, width: 10, height: 10 });
        assert.ok(r.err === 'No screenshot stored' || r.err === 'Selection cancelled', JSON.stringify(r));
      },
    ],
    [
      'a window excluded from capture is left out of grabs and stays on the screen',
      async () => {
        // The region capture above opened the editor on a red image; back to the launcher's pill.
        await invoke('plugin:event|emit', { event: 'delete-screenshot-editor', payload: {} });
        // Back once the page shows the pill in a window X has given the launcher's size.
        await until(
          async () => (await app.run(() => [document.documentElement.dataset.view, window.innerWidth, window.innerHeight])).ok,
          (v) => JSON.stringify(v) === JSON.stringify(['compact', 630, 122]),
        );
        assert.deepEqual(await invoke('plugin:window|show', {}), { ok: null });
        const pos = (await invoke('plugin:window|outer_position', {})).ok;
        const size = (await invoke('plugin:window|inner_size', {})).ok;
        const centre = { x: Math.round(pos.x + size.width / 2), y: Math.round(pos.y + size.height / 2), width: 4, height: 4 };
        const colourAtCentre = async () => (await pixel((await invoke('capture_region', centre)).ok, 1, 1)).ok.slice(2);

        const RED = JSON.stringify([255, 0, 0, 255]);
        // The shown window paints a moment later.
        assert.notDeepEqual(await until(colourAtCentre, (c) => JSON.stringify(c) !== RED), [255, 0, 0, 255]);
        assert.deepEqual(await invoke('set_window_display_affinity', { enabled: true }), { ok: null });
        assert.deepEqual(await colourAtCentre(), [255, 0, 0, 255]);
        assert.deepEqual(await invoke('plugin:window|is_visible', {}), { ok: true });
        assert.deepEqual(await invoke('set_window_display_affinity', { enabled: false }), { ok: null });
        assert.notDeepEqual(await until(colourAtCentre, (c) => JSON.stringify(c) !== RED), [255, 0, 0, 255]);
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
}
