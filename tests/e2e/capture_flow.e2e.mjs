// End-to-end: a still capture by a person in the real app under Xvfb with real X input. The
// screen shows an irregular two-colour pattern (capture_support.mjs), the quick-capture hotkey
// opens the overlay on the frozen screen, an xdotool drag selects, and the result must be exactly
// the screen's pixels there.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { capturePage, differences, polygonInside, showTile, xdo } from './capture_support.mjs';
import { runCases, startApp, startBackdrop, startDisplay } from './harness.mjs';

const [binary, , , , firstFrames] = process.argv.slice(2);
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const json = { 'Content-Type': 'application/json' };

const screen = await startDisplay();
const env = { ...process.env, DISPLAY: screen.display };
const input = xdo(screen.display);
const { x, drag } = input;

let app;
const backdrop = await startBackdrop(screen.display);
try {
  const tile = await showTile(backdrop);
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const invoke = (command, args = {}) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  const { waitUntil, view, selectionReady, forgetSelection, editorImageKey, editorImage, captureFromEditorMenu } = capturePage(app, input);

  const registered = async (accelerator) => {
    await waitUntil(async () => (await invoke('plugin:global-shortcut|is_registered', { shortcut: accelerator })).ok === true, `${accelerator} registered`);
  };
  /** The RGBA bytes of a base64 PNG, decoded in the page. */
  const pixels = async (base64) => {
    const r = await app.run(async (data) => {
      const img = new Image();
      img.src = `data:image/png;base64,${data}`;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.naturalWidth;
      c.height = img.naturalHeight;
      const ctx = c.getContext('2d');
      ctx.drawImage(img, 0, 0);
      const d = ctx.getImageData(0, 0, c.width, c.height).data;
      let hash = 0;
      for (let i = 0; i < d.length; i++) hash = (hash * 31 + d[i]) >>> 0;
      return { width: c.width, height: c.height, hash, first: [...d.slice(0, 8)] };
    }, base64);
    assert.ok(r.ok, JSON.stringify(r));
    return r.ok;
  };

  await view('compact');
  await registered('Ctrl+Shift+C');

  const ok = await runCases([
    [
      'a second hotkey during the selection changes nothing; Escape cancels back to the launcher',
      async () => {
        x('key', '--clearmodifiers', 'ctrl+shift+c');
        assert.equal(await view('quick-capture-overlay'), 'quick-capture-overlay');
        const size = await app.run(async () => {
          // The window reaches the screen's size before the overlay's canvas is mounted in it.
          const canvasWidth = () => document.querySelector('canvas')?.width;
          for (let i = 0; i < 400 && (window.innerWidth !== 1920 || canvasWidth() !== 1920); i++)
            await new Promise((r) => setTimeout(r, 25));
          return [window.innerWidth, window.innerHeight, canvasWidth()];
        });
        assert.deepEqual(size.ok, [1920, 1080, 1920]);
        x('key', '--clearmodifiers', 'ctrl+shift+c');
        await sleep(500);
        assert.equal(await view('quick-capture-overlay', 0), 'quick-capture-overlay');
        x('key', 'Escape');
        assert.equal(await view('compact'), 'compact');
        const back = await app.run(async () => {
          for (let i = 0; i < 200 && window.innerWidth !== 630; i++) await new Promise((r) => setTimeout(r, 25));
          return [window.innerWidth, window.innerHeight];
        });
        assert.deepEqual(back.ok, [630, 122]);
      },
    ],
    [
      'hotkey, drag: the editor holds exactly the screen pixels under the selection',
      async () => {
        // Clear of the launcher, which the direct grab below holds and the selection's does not.
        const region = { x: 301, y: 103, width: 400, height: 300 };
        // The screen as it is once the last case's overlay has gone: a compositor may still be
        // fading it out, dimmed, so the grab is taken again until it shows the pattern's own
        // colours twice alike.
        const tileColours = ['208,48,32', '32,64,192'];
        let want = null;
        await waitUntil(async () => {
          const now = await pixels((await invoke('capture_region', region)).ok.data);
          const settled = want !== null && now.hash === want.hash && tileColours.includes(now.first.slice(0, 3).join(','));
          want = now;
          return settled;
        }, 'the screen without the last overlay');
        // The mark of the first selection would answer for this one: only a new one counts.
        await app.run(() => performance.clearMarks('selection:ready'));
        x('key', '--clearmodifiers', 'ctrl+shift+c');
        assert.equal(await view('quick-capture-overlay'), 'quick-capture-overlay');
        const ready = await app.run(async () => {
          const end = Date.now() + 60000;
          while (!performance.getEntriesByName('selection:ready').length && Date.now() < end) await new Promise((r) => setTimeout(r, 25));
          return performance.getEntriesByName('selection:ready').length > 0;
        });
        assert.equal(ready.ok, true, 'the selection never became ready');
        drag([region.x, region.y], [region.x + region.width, region.y + region.height]);
        assert.equal(await view('editor'), 'editor');
        // The capture's image as the editor took it, written out for the saved-screenshot card.
        let pending = null;
        await waitUntil(async () => (pending = (await invoke('get_pending_media_notification')).ok) !== null, 'the card');
        const shown = await invoke('plugin:fs|read_file', { path: pending.file_path });
        assert.deepEqual(await pixels(shown.ok), want);
      },
    ],
    [
      'from the editor, Escape cancels the hotkey\'s selection and the editor comes back',
      async () => {
        assert.equal(await view('editor'), 'editor');
        await app.run(() => performance.clearMarks('selection:ready'));
        x('key', '--clearmodifiers', 'ctrl+shift+c');
        assert.equal(await view('quick-capture-overlay'), 'quick-capture-overlay');
        const ready = await app.run(async () => {
          const end = Date.now() + 60000;
          while (!performance.getEntriesByName('selection:ready').length && Date.now() < end) await new Promise((r) => setTimeout(r, 25));
          return performance.getEntriesByName('selection:ready').length > 0;
        });
        assert.equal(ready.ok, true, 'the selection never became ready');
        x('key', 'Escape');
        assert.equal(await view('editor'), 'editor');
      },
    ],
    [
      'the editor\'s menu "Circle" selects an ellipse: the editor holds the screen inside it, the corners transparent',
      async () => {
        const before = await editorImageKey();
        await captureFromEditorMenu('Circle');
        const from = [1101, 151];
        const size = [300, 240];
        drag(from, [from[0] + size[0], from[1] + size[1]]);
        const image = await editorImage(before);
        assert.deepEqual([image.width, image.height], size);
        // The crop keeps the pixels whose index lies in the ellipse inscribed in it.
        const [a, b] = [size[0] / 2, size[1] / 2];
        const problems = differences(image, from, (i, j) => ((i - a) / a) ** 2 + ((j - b) / b) ** 2 <= 1);
        assert.deepEqual(problems, []);
      },
    ],
    [
      'the editor\'s menu "Lasso" selects a free path: the editor holds the screen inside it, the rest transparent',
      async () => {
        const before = await editorImageKey();
        await captureFromEditorMenu('Lasso');
        // A triangle drawn in three strokes; the path closes back to its start by itself.
        const corners = [
          [611, 163],
          [961, 313],
          [711, 493],
        ];
        await input.stroke(corners);
        const image = await editorImage(before);
        const box = [611, 163];
        assert.deepEqual([image.width, image.height], [961 - 611, 493 - 163]);
        const problems = differences(image, box, polygonInside(corners, box));
        assert.deepEqual(problems, []);
      },
    ],
    [
      'the saved-screenshot card sits in the corner; its Delete removes the file and leaves the editor',
      async () => {
        let pending = null;
        await waitUntil(async () => (pending = (await invoke('get_pending_media_notification')).ok) !== null, 'the card');
        assert.equal(pending.media_kind, 'screenshot');
        assert.ok(existsSync(pending.file_path), pending.file_path);
        // On a loaded machine the first card may have run out its 10 s by now: show it again, as a
        // second save would, and rest the pointer on it at once (which holds its countdown).
        assert.deepEqual(
          await invoke('show_media_notification_window', {
            filePath: pending.file_path,
            fileSize: pending.file_size,
            durationMs: 0,
            mediaKind: 'screenshot',
          }),
          { ok: null },
        );
        let geometry = '';
        await waitUntil(() => {
          const found = spawnSync('xdotool', ['search', '--name', '^media-notification$'], { env, encoding: 'utf8' });
          const id = found.stdout.trim().split('\n')[0];
          if (!id) return false;
          geometry = spawnSync('xdotool', ['getwindowgeometry', id], { env, encoding: 'utf8' }).stdout;
          return /Geometry: 300x288/.test(geometry) && /Position: 1596,720/.test(geometry);
        }, 'the card window at its place');
        // The card is 280 wide at 8 from the window's left and 10 above its bottom; its buttons are
        // 44 high in two columns under the 156-pixel preview. "Delete" is the second row's right one.
        const card = { left: 1596 + 8 + 1, top: 720 + 288 - 10 - 274 + 1 };
        const del = [card.left + 10 + 126 + 6 + 63, card.top + 156 + 10 + 44 + 6 + 22];
        // The card page may still be loading on a busy machine: rest the pointer on "Delete" and
        // press it until the file is gone (a press before the card is drawn hits nothing).
        for (const end = Date.now() + 30000; existsSync(pending.file_path); ) {
          if (Date.now() > end) throw new Error('timed out waiting for the file removed');
          x('mousemove', String(del[0]), String(del[1]));
          await sleep(150);
          x('mousemove', String(del[0] + 1), String(del[1]));
          x('click', '1');
          await sleep(600);
        }
        assert.equal(await view('compact'), 'compact');
      },
    ],
    [
      'the overlay comes up showing the new frozen screen, never the last one',
      async () => {
        // A probe point clear of the launcher, the hint and the shape bar; the veil halves the colour.
        const at = [96, 540];
        const dimmed = (c) => c.map((v) => Math.round(v / 2));
        const hex = (c) => c.map((v) => v.toString(16).padStart(2, '0')).join('');
        // A compositor shows the new background with its next frame: the probe starts after that.
        const rootOf = async (c) => {
          await backdrop.solid(hex(c));
          await waitUntil(async () => {
            const grab = (await invoke('capture_region', { x: at[0], y: at[1], width: 1, height: 1 })).ok;
            return (await pixels(grab.data)).first.slice(0, 3).every((v, i) => Math.abs(v - c[i]) <= 3);
          }, 'the new background on the screen');
        };
        const ready = () =>
          app.run(async () => {
            const end = Date.now() + 60000;
            while (!performance.getEntriesByName('selection:ready').length && Date.now() < end)
              await new Promise((r) => setTimeout(r, 25));
            return performance.getEntriesByName('selection:ready').length > 0;
          });
        const escapeToLauncher = async () => {
          x('key', 'Escape');
          assert.equal(await view('compact'), 'compact');
          await app.run(async () => {
            for (let i = 0; i < 200 && window.innerWidth !== 630; i++) await new Promise((r) => setTimeout(r, 25));
          });
        };
        const first = [200, 60, 40];
        const second = [40, 160, 90];
        try {
          await rootOf(first);
          await app.run(() => performance.clearMarks('selection:ready'));
          x('key', '--clearmodifiers', 'ctrl+shift+c');
          assert.equal(await view('quick-capture-overlay'), 'quick-capture-overlay');
          assert.equal((await ready()).ok, true);
          await escapeToLauncher();
          for (let round = 0; round < 2; round++) {
            await rootOf(round === 0 ? second : first);
            const now = round === 0 ? second : first;
            const before = round === 0 ? first : second;
            await app.run(() => performance.clearMarks('selection:ready'));
            const r = spawnSync(firstFrames, ['ctrl+shift+c', String(at[0]), String(at[1]), ...dimmed(now).map(String), '30000'], {
              env,
              encoding: 'utf8',
            });
            const seen = JSON.parse(r.stdout);
            assert.notEqual(seen.ms, null, `the overlay never showed the new screen: ${r.stdout}`);
            // Before it: the plain screen, a compositor's blend of it into the dimmed frozen screen
            // (the same picture), and on a busy machine, when the page's answer came too late, now
            // and then a page not yet drawn (black, or white where a compositor blends it), but
            // never the frozen screen of the selection before, nor anything else.
            assert.ok(!seen.seen.includes(hex(dimmed(before))), `the last frozen screen showed first: ${r.stdout}`);
            const between = (c) =>
              [0, 1, 2].every((i) => {
                const v = parseInt(c.slice(2 * i, 2 * i + 2), 16);
                return v >= Math.min(now[i], dimmed(now)[i]) - 3 && v <= Math.max(now[i], dimmed(now)[i]) + 3;
              });
            const strange = seen.seen.filter((c) => c !== '000000' && c !== 'ffffff' && !between(c));
            assert.deepEqual(strange, [], `something else showed before the frozen screen: ${r.stdout}`);
            assert.equal(await view('quick-capture-overlay'), 'quick-capture-overlay');
            await escapeToLauncher();
          }
        } finally {
          await backdrop.tile(tile, 'd03020', '2040c0');
        }
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await backdrop.stop();
  await screen.stop();
}
