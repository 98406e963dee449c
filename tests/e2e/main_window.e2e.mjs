// End-to-end: the main window's modes and global hotkeys in the real app under Xvfb.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { desktop, runCases, startApp, startBackdrop, startDisplay, until } from './harness.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: main_window.e2e.mjs <path to vantorel>');
  process.exit(2);
}

const screen = await startDisplay();
const press = (keys) => {
  const r = spawnSync('xdotool', ['key', '--clearmodifiers', keys], { env: { ...process.env, DISPLAY: screen.display } });
  assert.equal(r.status, 0, String(r.stderr));
};

let app;
const backdrop = await startBackdrop(screen.display);
const BACKDROP = [40, 90, 160];
try {
  await backdrop.solid(BACKDROP);
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');

  // What the page shows and how large X made its window; `settled` says when the mode switch has
  // finished rearranging the window behind its veil.
  const observe = async () => {
    const r = await app.run(() => {
      // Layout boxes, not drawn ones: the pill may still be sliding in.
      const el = document.querySelector('[data-testid="launcher-pill"]');
      const pill = el ? { width: el.offsetWidth, height: el.offsetHeight, bottom: el.offsetTop + el.offsetHeight } : null;
      return {
        view: document.documentElement.dataset.view,
        window: [window.innerWidth, window.innerHeight],
        pill: pill ? [pill.width, pill.height, window.innerHeight - pill.bottom] : null,
      };
    });
    assert.ok(r.ok, JSON.stringify(r));
    return r.ok;
  };
  const LAUNCHER = { view: 'compact', window: [630, 122], pill: [574, 74, 8] };
  const SETTLED = {
    compact: (r) => JSON.stringify(r) === JSON.stringify(LAUNCHER),
    whiteboard: (r) => r.window[0] > 1000 && r.window[1] > 700,
    'selection-overlay': (r) => r.window[0] === 1920 && r.window[1] === 1080,
  };
  const view = (wanted) => until(observe, (r) => r.view === wanted && (SETTLED[wanted] ?? (() => true))(r));
  const position = async () => (await app.run(() => window.__VANTOREL__.invoke('plugin:window|outer_position', '{}', { 'Content-Type': 'application/json' }))).ok;
  const CENTRED = { x: (1920 - 630) / 2, y: (1080 - 122) / 2 };
  const centred = () => until(position, (p) => p?.x === CENTRED.x && p?.y === CENTRED.y);

  const click = (label) => app.run((l) => document.querySelector(`[aria-label="${l}"]`).click(), label);
  // One press, once its button is on the page (a view's code may still be loading on a busy
  // machine): a press made while a mode switch still runs is kept and acted on after it.
  const pressOnce = async (label) => {
    const shown = await until(
      async () => (await app.run((l) => !!document.querySelector(`[aria-label="${l}"]`), label)).ok,
      (found) => found === true,
    );
    assert.equal(shown, true, `no "${label}" button`);
    assert.deepEqual(await click(label), { ok: null }, `pressing "${label}"`);
  };
  const seamCalls = async () => (await app.run(() => window.__seam ?? [])).ok;
  const watchSeam = () =>
    app.run(() => {
      // A full-screen capture starts by calling off text recognition: the first thing it does.
      if (!window.__seam) window.addEventListener('ocr-cancel-all', () => window.__seam.push('captureScreen'));
      window.__seam = [];
    });
  const registered = async (accelerator) =>
    (
      await app.run(
        (a) => window.__VANTOREL__.invoke('plugin:global-shortcut|is_registered', JSON.stringify({ shortcut: a }), { 'Content-Type': 'application/json' }),
        accelerator,
      )
    ).ok;
  const shortcutsRegistered = async (accelerator, wanted = true) => (await until(() => registered(accelerator), (r) => r === wanted)) === wanted;
  const seamAfter = (n) => until(seamCalls, (calls) => calls.length >= n);
  // Keys the page itself received: a combination no grab took reaches the focused window.
  const watchKeys = () =>
    app.run(() => {
      if (!window.__keys) window.addEventListener('keydown', (e) => window.__keys.push(e.key), true);
      window.__keys = [];
    });
  const keysSeen = async () => (await app.run(() => window.__keys ?? [])).ok;
  const xdo = (...args) => {
    const r = spawnSync('xdotool', args.map(String), { env: { ...process.env, DISPLAY: screen.display } });
    assert.equal(r.status, 0, String(r.stderr));
  };

  const env = { ...process.env, DISPLAY: screen.display };
  const invoke = (command, args = {}) =>
    app.run((c, a) => window.__VANTOREL__.invoke(c, JSON.stringify(a), { 'Content-Type': 'application/json' }), command, args);
  // The main window's X id: the largest of the app's visible windows that is not the card.
  const mainWindowId = () => {
    const ids = spawnSync('xdotool', ['search', '--onlyvisible', '--class', 'com.vantorel.app'], { env, encoding: 'utf8' })
      .stdout.split('\n')
      .filter(Boolean)
      .filter((id) => !/media-notification/.test(spawnSync('xprop', ['-id', id, 'WM_NAME'], { env, encoding: 'utf8' }).stdout));
    const area = (id) => {
      const [, , w, h] = geometry(id);
      return w * h;
    };
    return ids.sort((a, b) => area(b) - area(a))[0] ?? null;
  };
  const xState = (id) => spawnSync('xprop', ['-id', id, '_NET_WM_STATE'], { env, encoding: 'utf8' }).stdout;
  // The work area as the window manager has it, or the screen where none is set.
  const workArea = () => {
    const m = /= (\d+), (\d+), (\d+), (\d+)/.exec(spawnSync('xprop', ['-root', '_NET_WORKAREA'], { env, encoding: 'utf8' }).stdout);
    return m ? m.slice(1).map(Number) : [0, 0, 1920, 1080];
  };
  const geometry = (id) => {
    const out = spawnSync('xwininfo', ['-id', id], { env, encoding: 'utf8' }).stdout;
    const n = (label) => Number(new RegExp(`${label}:\\s+(-?\\d+)`).exec(out)?.[1]);
    return [n('Absolute upper-left X'), n('Absolute upper-left Y'), n('Width'), n('Height')];
  };
  const cardShown = () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^media-notification$'], { env }).status === 0;
  const pendingCard = async () => (await invoke('get_pending_media_notification')).ok?.file_path;
  // The card's page is not open to the driver: its Delete is pressed where the card lays it out
  // (the grid's lower right, 214 px from the window's left and 44 px above its bottom), again
  // until one press is taken, as a person presses again a button that has not appeared yet.
  // True once the file is gone.
  const cardDelete = () => {
    const id = spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^media-notification$'], { env, encoding: 'utf8' }).stdout.trim().split('\n')[0];
    assert.ok(id, 'no card to press');
    const [cx, cy, , ch] = geometry(id);
    return { id, x: cx + 214, y: cy + ch - 44 };
  };
  // Whether the card is what a press at its Delete meets: the topmost shown window there (xwininfo
  // lists the root's children top to bottom) is the card, or the frame a window manager put around it.
  const cardOnTop = () => {
    const { id, x, y } = cardDelete();
    const info = (w, ...more) => spawnSync('xwininfo', ['-id', w, ...more], { env, encoding: 'utf8' }).stdout;
    let outer = id;
    for (;;) {
      const parent = /Parent window id: (0x[0-9a-f]+)(.*)/.exec(info(outer, '-tree'));
      if (!parent || /the root window/.test(parent[2])) break;
      outer = parent[1];
    }
    const children = spawnSync('xwininfo', ['-root', '-children'], { env, encoding: 'utf8' }).stdout;
    const stacked = [...children.matchAll(/^\s+(0x[0-9a-f]+) /gm)].map((m) => m[1]);
    const top = stacked.find((w) => {
      if (!/Map State: IsViewable/.test(info(w))) return false;
      const [wx, wy, ww, wh] = geometry(w);
      return x >= wx && x < wx + ww && y >= wy && y < wy + wh;
    });
    return top !== undefined && Number(top) === Number(outer);
  };
  const pressCardDelete = async (path) => {
    const { x, y } = cardDelete();
    const exists = async () => (await invoke('plugin:fs|exists', { path })).ok;
    for (let presses = 0; presses < 100; presses++) {
      xdo('mousemove', x, y, 'click', '1');
      if ((await until(exists, (e) => e === false, 300)) === false) return true;
    }
    return false;
  };

  const ok = await runCases([
    [
      'the launcher window is 630 × 122 with the 574 × 74 pill 8 px above its bottom edge',
      async () => {
        assert.deepEqual(await view('compact'), LAUNCHER);
      },
    ],
    [
      'the Whiteboard button fills the screen with the whiteboard, and "Go to Launcher" on the empty board returns to the launcher, centred, every time',
      async () => {
        for (let round = 1; round <= 4; round++) {
          await click('Whiteboard');
          const board = await view('whiteboard');
          assert.ok(SETTLED.whiteboard(board), `round ${round}: ${JSON.stringify(board)}`);
          await pressOnce('Go to Launcher');
          assert.deepEqual(await view('compact'), LAUNCHER, `round ${round}`);
          assert.deepEqual(await centred(), CENTRED, `round ${round}: centred at its own size`);
        }
      },
    ],
    [
      'dragging the pill moves the window with the pointer; a press on a button does not',
      async () => {
        const start = await position();
        // The pill's padding, left of the first button.
        const from = { x: start.x + 28 + 8, y: start.y + 40 + 37 };
        xdo('mousemove', from.x, from.y);
        xdo('mousedown', 1);
        // The press reaches the page, which asks the host to start the move; until it has, the
        // pointer's steps move nothing. Nudge it until the window follows.
        let nudge = 0;
        const held = await until(
          async () => {
            nudge = (nudge % 8) + 1;
            xdo('mousemove', from.x + nudge, from.y);
            return position();
          },
          (p) => p.x !== start.x || p.y !== start.y,
        );
        assert.notDeepEqual(held, start, 'the move never took hold');
        for (let i = 1; i <= 10; i++) xdo('mousemove', from.x + 20 * i, from.y - 10 * i);
        // Where the move took hold lies within the nudges: the window is then 200 - nudge across.
        const moved = await until(position, (p) => p.y - start.y === -100 && p.x - start.x >= 192 && p.x - start.x <= 200);
        xdo('mouseup', 1);
        assert.equal(moved.y - start.y, -100, JSON.stringify({ start, moved }));
        assert.ok(moved.x - start.x >= 192 && moved.x - start.x <= 200, JSON.stringify({ start, moved }));

        // A button is a control, not a drag area. Once the page has had the release, any move
        // its press asked for would have been asked already.
        await app.run(() => {
          window.__ups = 0;
          window.addEventListener('pointerup', () => window.__ups++, { once: true, capture: true });
        });
        const button = { x: moved.x + 28 + 16 + 2 * 50 + 21, y: moved.y + 40 + 37 };
        xdo('mousemove', button.x, button.y);
        xdo('mousedown', 1);
        for (let i = 1; i <= 10; i++) xdo('mousemove', button.x + 20 * i, button.y - 10 * i);
        xdo('mouseup', 1);
        assert.equal((await until(async () => (await app.run(() => window.__ups)).ok, (n) => n === 1)), 1, 'the page never saw the release');
        assert.deepEqual(await position(), moved);
        assert.equal((await view('compact')).view, 'compact');
      },
    ],
    [
      'a real Ctrl+Shift+F press runs the full-screen capture into the editor',
      async () => {
        assert.ok(await shortcutsRegistered('Ctrl+Shift+F'), 'Ctrl+Shift+F was never registered');
        await watchSeam();
        press('ctrl+shift+f');
        assert.deepEqual(await seamAfter(1), ['captureScreen']);
        // The capture opens the editor and then saves the card's file; the card's Delete takes it
        // back to the launcher once the capture has finished.
        assert.equal((await view('editor')).view, 'editor');
        const pending = () =>
          app.run(() => window.__VANTOREL__.invoke('get_pending_media_notification', '{}', { 'Content-Type': 'application/json' })).then((r) => r.ok);
        assert.ok(await until(pending, (p) => p !== null), 'the capture was never saved for its card');
        await app.run(() => window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'delete-screenshot-editor', payload: {} }), { 'Content-Type': 'application/json' }));
        assert.deepEqual(await view('compact'), LAUNCHER);
      },
    ],
    [
      'Ctrl+Shift+W toggles the whiteboard and back',
      async () => {
        assert.ok(await shortcutsRegistered('Ctrl+Shift+W'), 'Ctrl+Shift+W was never registered');
        press('ctrl+shift+w');
        assert.equal((await view('whiteboard')).view, 'whiteboard');
        assert.ok(await shortcutsRegistered('Ctrl+Shift+W'), 'Ctrl+Shift+W is off in the whiteboard');
        press('ctrl+shift+w');
        assert.deepEqual(await view('compact'), LAUNCHER);
        assert.deepEqual(await centred(), CENTRED);
      },
    ],
    [
      'hotkeys are off while Settings is open, and back when a mode change takes the dialog away',
      async () => {
        assert.ok(await shortcutsRegistered('Ctrl+Shift+W'), 'Ctrl+Shift+W was never registered');
        press('ctrl+shift+w');
        await view('whiteboard');
        await click('Settings');
        assert.ok(await shortcutsRegistered('Ctrl+Shift+F', false), 'the shortcuts stayed on');
        assert.equal(await app.run(() => !!document.querySelector('[role="dialog"]')).then((r) => r.ok), true);
        await watchSeam();
        await watchKeys();
        // With no grab on it the combination goes to the focused window: the page sees it, and the
        // capture flow does not.
        press('ctrl+shift+f');
        assert.ok((await until(keysSeen, (keys) => keys.some((k) => k.toLowerCase() === 'f'))).some((k) => k.toLowerCase() === 'f'), 'the page never had the key');
        assert.deepEqual(await seamCalls(), []);
        // The tray or a second launch can change the mode while the dialog is open.
        await app.run(() => window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'trigger-whiteboard-toggle', payload: {} }), { 'Content-Type': 'application/json' }));
        assert.deepEqual(await view('compact'), LAUNCHER);
        assert.ok(await shortcutsRegistered('Ctrl+Shift+F'), 'the shortcuts stayed off');
        const saved = (await invoke('get_pending_media_notification')).ok?.file_path;
        press('ctrl+shift+f');
        assert.deepEqual(await seamAfter(1), ['captureScreen']);
        // That capture ends here, in the editor with its card: the next case starts from it.
        assert.equal((await view('editor')).view, 'editor');
        assert.ok((await until(() => invoke('get_pending_media_notification'), (r) => r.ok && r.ok.file_path !== saved)).ok, 'the capture was never saved for its card');
      },
    ],
    [
      'the editor fills the work area in the maximised state, and the card of its capture is not in the next one',
      async () => {
        assert.ok(await shortcutsRegistered('Ctrl+Shift+F'), 'Ctrl+Shift+F was never registered');
        const earlier = (await invoke('get_pending_media_notification')).ok?.file_path;
        press('ctrl+shift+f');
        assert.equal((await view('editor')).view, 'editor');
        const [x, y, w, h] = workArea();
        const placed = await until(
          () => {
            const id = mainWindowId();
            return id ? { geometry: geometry(id), state: xState(id) } : null;
          },
          (v) => v && JSON.stringify(v.geometry) === JSON.stringify([x, y, w, h]) && (desktop === 'bare' || /MAXIMIZED_VERT/.test(v.state)),
        );
        assert.deepEqual(placed?.geometry, [x, y, w, h]);
        assert.doesNotMatch(placed.state, /FULLSCREEN/, 'taken for a full-screen window');
        // With a window manager, in its maximised state (so that it can be restored).
        if (desktop !== 'bare') assert.match(placed.state, /MAXIMIZED_VERT.*MAXIMIZED_HORZ|MAXIMIZED_HORZ.*MAXIMIZED_VERT/);

        // The card of that capture is up in its corner: a second capture must not hold it.
        assert.ok(await until(cardShown, Boolean), 'the card never showed');
        const first = (await until(() => invoke('get_pending_media_notification'), (r) => r.ok && r.ok.file_path !== earlier)).ok.file_path;
        const drawn = async () => (await app.run(() => performance.getEntriesByName('editor-screenshot-rendered').length)).ok;
        await until(drawn, (n) => n >= 1);
        press('ctrl+shift+f');
        const second = (await until(() => invoke('get_pending_media_notification'), (r) => r.ok && r.ok.file_path !== first)).ok;
        assert.notEqual(second?.file_path, first, 'no second capture');
        const corner = await app.run(
          async (path, bg) => {
            const bytes = await window.__VANTOREL__.invoke('plugin:fs|read_file', JSON.stringify({ path }), { 'Content-Type': 'application/json' });
            const img = new Image();
            img.src = `data:image/png;base64,${typeof bytes === 'string' ? bytes : btoa(String.fromCharCode(...new Uint8Array(bytes)))}`;
            await img.decode();
            const c = document.createElement('canvas');
            c.width = 300;
            c.height = 288;
            const g = c.getContext('2d');
            // Where the card sits: 300 x 288 at (1596, 720).
            g.drawImage(img, -1596, -720);
            const d = g.getImageData(0, 0, 300, 288).data;
            let other = 0;
            for (let i = 0; i < d.length; i += 4) if (Math.abs(d[i] - bg[0]) + Math.abs(d[i + 1] - bg[1]) + Math.abs(d[i + 2] - bg[2]) > 6) other++;
            return other;
          },
          second.file_path,
          BACKDROP,
        );
        assert.deepEqual(corner, { ok: 0 }, 'the card is in the capture taken while it was up');
        // The card is back on the screen after the grab, above the editor.
        assert.ok(await until(cardShown, Boolean), 'the card did not come back');
        // The card's own Delete, pressed as soon as the card takes it, whether or not the editor
        // has drawn the second capture yet: the editor leaves and does not come back.
        const editorsBefore = (await app.run(() => performance.getEntriesByName('view:editor').length)).ok;
        assert.equal(await pressCardDelete(second.file_path), true, 'the file outlived its Delete');
        assert.deepEqual(await view('compact'), LAUNCHER);
        assert.equal(await until(cardShown, (shown) => !shown), false, 'the card stayed after its Delete');
        assert.deepEqual(await observe(), LAUNCHER, 'the editor came back');
        assert.equal((await app.run(() => performance.getEntriesByName('view:editor').length)).ok, editorsBefore, 'the editor came back');
      },
    ],
    [
      'a capture deleted from its card while the whiteboard is open does not come back with the whiteboard toggle',
      async () => {
        const earlier = await pendingCard();
        press('ctrl+shift+f');
        assert.equal((await view('editor')).view, 'editor');
        const saved = await until(pendingCard, (p) => p && p !== earlier);
        assert.notEqual(saved, earlier, 'the capture was never saved for its card');
        press('ctrl+shift+w');
        assert.equal((await view('whiteboard')).view, 'whiteboard');
        assert.ok(await until(cardShown, Boolean), 'the card went with the editor');
        // openbox stacks the whiteboard's screen-sized window above every other one: the card is
        // out of reach there, and no one can delete from it.
        if (!cardOnTop()) {
          console.log(`# ${desktop}: the whiteboard covers the card, which cannot be pressed`);
          press('ctrl+shift+w');
          assert.equal((await view('editor')).view, 'editor');
          return;
        }
        assert.equal(await pressCardDelete(saved), true, 'the file outlived its Delete');
        assert.deepEqual(await view('compact'), LAUNCHER);
        press('ctrl+shift+w');
        assert.equal((await view('whiteboard')).view, 'whiteboard');
        press('ctrl+shift+w');
        // Out of the whiteboard: to the launcher, or to an editor with the deleted capture.
        const out = await until(observe, (r) => SETTLED.compact(r) || r.view === 'editor');
        assert.deepEqual(out, LAUNCHER, 'the deleted capture came back');
      },
    ],
    [
      'with no tray icon, the editor closes to the launcher and the launcher closes the app',
      async () => {
        press('ctrl+shift+f');
        assert.equal((await view('editor')).view, 'editor');
        await pressOnce('Close');
        assert.deepEqual(await view('compact'), LAUNCHER);
        assert.deepEqual(await invoke('plugin:window|is_visible'), { ok: true });
        // This press ends the app, perhaps before the driver has the script's answer: the click is
        // made just after the script has answered.
        await until(
          async () => (await app.run(() => !!document.querySelector('[aria-label="Close"]'))).ok,
          (found) => found === true,
        );
        assert.deepEqual(
          await app.run((l) => {
            setTimeout(() => document.querySelector(`[aria-label="${l}"]`).click(), 0);
          }, 'Close'),
          { ok: null },
        );
        const ended = await until(
          () => app.run(() => 1).then((r) => r.ok !== 1, () => true),
          Boolean,
        );
        assert.equal(ended, true, 'the app runs on with nothing on the screen');
      },
    ],
    [
      'a launch action given to the first start is carried out once the page listens',
      async () => {
        await app.close();
        app = await startApp(binary, screen.display, {}, null, ['--action=capture_rect']);
        await app.open('app://localhost/index.html');
        // trigger-rectangle-capture starts a real region selection: the frozen screen covers the
        // window once X has given it the full-screen size.
        const shown = await view('selection-overlay');
        assert.equal(shown.view, 'selection-overlay');
        assert.deepEqual(shown.window, [1920, 1080]);
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await backdrop.stop();
  await screen.stop();
}
