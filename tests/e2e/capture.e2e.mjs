// Screen capture through the real app: grabs of the Xvfb screen and the region-selection road.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { readCapture, runCases, startApp, startBackdrop, startDisplay, until } from './harness.mjs';

const binary = process.argv[2];
const screen = await startDisplay();
const json = { 'Content-Type': 'application/json' };
let app;
const backdrop = await startBackdrop(screen.display);
try {
  await backdrop.solid('ff0000');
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
    [
      'the frozen screen of a selection started from the launcher, and from the editor, holds nothing of the app',
      async () => {
        // Pixels of the frozen screen that are not the background: the app's windows, their
        // shadows, or what a compositor still drew of them on their way out.
        const foreign = (frozen) =>
          app.run(async (data) => {
            const img = new Image();
            img.src = `data:image/png;base64,${data}`;
            await img.decode();
            const c = document.createElement('canvas');
            c.width = img.width;
            c.height = img.height;
            const g = c.getContext('2d');
            g.drawImage(img, 0, 0);
            const d = g.getImageData(0, 0, c.width, c.height).data;
            let count = 0;
            let first = null;
            for (let i = 0; i < d.length; i += 4) {
              if (d[i] === 255 && d[i + 1] === 0 && d[i + 2] === 0) continue;
              count++;
              if (first === null) first = [(i / 4) % c.width, Math.floor(i / 4 / c.width), d[i], d[i + 1], d[i + 2]];
            }
            return { count, first };
          }, frozen);
        // The page's own start of a selection, as its buttons do, and its frozen screen.
        const select = () =>
          app.run(async (h) => {
            const bridge = window.__VANTOREL__;
            const frozen = await bridge.invoke('start_region_capture', '{}', h);
            await bridge.invoke('cancel_region_capture', '{}', h);
            return frozen.data;
          }, json);
        const launcher = async () => {
          await invoke('plugin:event|emit', { event: 'delete-screenshot-editor', payload: {} });
          await until(
            async () => (await app.run(() => [document.documentElement.dataset.view, window.innerWidth])).ok,
            (v) => JSON.stringify(v) === JSON.stringify(['compact', 630]),
          );
          assert.deepEqual(await invoke('plugin:window|show', {}), { ok: null });
          // On the screen and drawn: the grab below would otherwise have nothing to leave out.
          const pos = (await invoke('plugin:window|outer_position', {})).ok;
          const at = { x: pos.x + 315, y: pos.y + 80, width: 2, height: 2 };
          await until(async () => (await pixel((await invoke('capture_region', at)).ok, 0, 0)).ok.slice(2, 5).join(), (c) => c !== '255,0,0');
        };
        await launcher();
        const fromLauncher = await select();
        assert.ok(fromLauncher.ok, JSON.stringify(fromLauncher));
        assert.deepEqual((await foreign(fromLauncher.ok)).ok, { count: 0, first: null }, 'the launcher is in its own screenshot');

        // The editor, filling the screen, with the card of the capture that opened it.
        await launcher();
        const shot = await app.run(async (h) => {
          const bridge = window.__VANTOREL__;
          await bridge.invoke('start_region_capture', '{}', h);
          return bridge.invoke('complete_region_capture', JSON.stringify({ x: 0, y: 0, width: 50, height: 50 }), h);
        }, json);
        assert.ok(shot.ok, JSON.stringify(shot));
        await until(async () => (await app.run(() => document.documentElement.dataset.view)).ok, (v) => v === 'editor');
        await until(async () => (await app.run(() => window.innerWidth)).ok, (w) => w > 1000);
        const cardShown = () =>
          spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^media-notification$'], {
            env: { ...process.env, DISPLAY: screen.display },
          }).status === 0;
        assert.ok(await until(cardShown, Boolean), 'the card never showed');
        const fromEditor = await select();
        assert.ok(fromEditor.ok, JSON.stringify(fromEditor));
        assert.deepEqual((await foreign(fromEditor.ok)).ok, { count: 0, first: null }, 'the editor or its card is in the screenshot');
      },
    ],
  ], () =>
    readFileSync(join(app.home, 'data', 'com.vantorel.app', 'logs', 'app.log'), 'utf8').split('\n').slice(-40).join('\n'),
  );
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await backdrop.stop();
  await screen.stop();
}
