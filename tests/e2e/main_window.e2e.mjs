// End-to-end: the main window's modes and global hotkeys in the real app under Xvfb.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { runCases, startApp, startDisplay } from './harness.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: main_window.e2e.mjs <path to vantorel>');
  process.exit(2);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const screen = await startDisplay();
const press = (keys) => {
  const r = spawnSync('xdotool', ['key', '--clearmodifiers', keys], { env: { ...process.env, DISPLAY: screen.display } });
  assert.equal(r.status, 0, String(r.stderr));
};

let app;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');

  const view = async (wanted) => {
    const r = await app.run(async (want) => {
      for (let i = 0; i < 300 && document.documentElement.dataset.view !== want; i++) await new Promise((res) => setTimeout(res, 50));
      // Give the mode switch time to finish rearranging the window behind its veil.
      await new Promise((res) => setTimeout(res, 400));
      // Layout boxes, not drawn ones: the pill may still be sliding in.
      const el = document.querySelector('[data-testid="launcher-pill"]');
      const pill = el ? { width: el.offsetWidth, height: el.offsetHeight, bottom: el.offsetTop + el.offsetHeight } : null;
      return {
        view: document.documentElement.dataset.view,
        window: [window.innerWidth, window.innerHeight],
        pill: pill ? [pill.width, pill.height, window.innerHeight - pill.bottom] : null,
      };
    }, wanted);
    assert.ok(r.ok, JSON.stringify(r));
    return r.ok;
  };

  const click = (label) => app.run((l) => document.querySelector(`[aria-label="${l}"]`).click(), label);
  const emit = (event) =>
    app.run(
      (e) => window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: e, payload: {} }), { 'Content-Type': 'application/json' }),
      event,
    );
  /** The full-screen capture's result in the editor: its size. */
  const capturedSize = async () => {
    assert.equal((await view('editor')).view, 'editor');
    const r = await app.run(async () => {
      for (let i = 0; i < 100 && !document.querySelector('main img'); i++) await new Promise((res) => setTimeout(res, 50));
      const img = document.querySelector('main img');
      await img.decode();
      return [img.naturalWidth, img.naturalHeight];
    });
    return r.ok;
  };
  const shortcutsRegistered = async (accelerator) => {
    for (let i = 0; i < 60; i++) {
      const r = await app.run(
        (a) => window.__VANTOREL__.invoke('plugin:global-shortcut|is_registered', JSON.stringify({ shortcut: a }), { 'Content-Type': 'application/json' }),
        accelerator,
      );
      if (r.ok === true) return true;
      await sleep(50);
    }
    return false;
  };

  const ok = await runCases([
    [
      'the launcher window is 630 × 122 with the 574 × 74 pill 8 px above its bottom edge',
      async () => {
        assert.deepEqual(await view('compact'), { view: 'compact', window: [630, 122], pill: [574, 74, 8] });
      },
    ],
    [
      'the Whiteboard button fills the screen with the whiteboard, and Back returns to the launcher size',
      async () => {
        await click('Whiteboard');
        const board = await view('whiteboard');
        assert.equal(board.view, 'whiteboard');
        assert.ok(board.window[0] > 1000 && board.window[1] > 700, JSON.stringify(board));
        await app.run(() => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Back').click());
        assert.deepEqual(await view('compact'), { view: 'compact', window: [630, 122], pill: [574, 74, 8] });
        const at = await app.run(() => window.__VANTOREL__.invoke('plugin:window|outer_position', '{}', { 'Content-Type': 'application/json' }));
        assert.deepEqual(at.ok, { x: (1920 - 630) / 2, y: (1080 - 122) / 2 }, 'centred at its own size');
      },
    ],
    [
      'dragging the pill moves the window; a press on a button does not',
      async () => {
        const position = async () =>
          (await app.run(() => window.__VANTOREL__.invoke('plugin:window|outer_position', '{}', { 'Content-Type': 'application/json' }))).ok;
        const start = await position();
        const drag = (x, y) => {
          const env = { ...process.env, DISPLAY: screen.display };
          // The press reaches the page, which asks the host to start the move: give that time on a
          // busy machine before the pointer moves, or the first steps happen before the move starts.
          spawnSync('sh', ['-c', `xdotool mousemove ${x} ${y}; sleep 0.2; xdotool mousedown 1; sleep 1`], { env });
          for (let i = 0; i < 10; i++) spawnSync('sh', ['-c', 'xdotool mousemove_relative -- 20 -10; sleep 0.05'], { env });
          spawnSync('xdotool', ['mouseup', '1'], { env });
        };
        // The pill's padding, left of the first button.
        drag(start.x + 28 + 8, start.y + 40 + 37);
        await sleep(300);
        const moved = await position();
        assert.deepEqual([moved.x - start.x, moved.y - start.y], [200, -100]);
        // A button is a control, not a drag area.
        drag(moved.x + 28 + 16 + 2 * 50 + 21, moved.y + 40 + 37);
        await sleep(300);
        assert.deepEqual(await position(), moved);
        assert.equal((await view('compact')).view, 'compact');
      },
    ],
    [
      'a real Ctrl+Shift+F press captures the whole screen into the editor',
      async () => {
        assert.ok(await shortcutsRegistered('Ctrl+Shift+F'), 'Ctrl+Shift+F was never registered');
        press('ctrl+shift+f');
        assert.deepEqual(await capturedSize(), [1920, 1080]);
        await emit('delete-screenshot-editor');
        assert.equal((await view('compact')).view, 'compact');
      },
    ],
    [
      'Ctrl+Shift+W toggles the whiteboard and back',
      async () => {
        press('ctrl+shift+w');
        assert.equal((await view('whiteboard')).view, 'whiteboard');
        press('ctrl+shift+w');
        assert.equal((await view('compact')).view, 'compact');
      },
    ],
    [
      'hotkeys are off while Settings is open, and back when a mode change takes the dialog away',
      async () => {
        press('ctrl+shift+w');
        await view('whiteboard');
        await app.run(() => [...document.querySelectorAll('button')].find((b) => b.textContent === 'Settings').click());
        for (let i = 0; i < 40 && (await shortcutsRegistered('Ctrl+Shift+F')); i++) await sleep(50);
        assert.equal(await app.run(() => !!document.querySelector('[role="dialog"]')).then((r) => r.ok), true);
        press('ctrl+shift+f');
        await sleep(300);
        assert.equal(await app.run(() => document.documentElement.dataset.view).then((r) => r.ok), 'whiteboard');
        // The tray or a second launch can change the mode while the dialog is open.
        await app.run(() => window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'trigger-whiteboard-toggle', payload: {} }), { 'Content-Type': 'application/json' }));
        assert.equal((await view('compact')).view, 'compact');
        assert.ok(await shortcutsRegistered('Ctrl+Shift+F'), 'the shortcuts stayed off');
        press('ctrl+shift+f');
        assert.deepEqual(await capturedSize(), [1920, 1080]);
      },
    ],
    [
      'a launch action given to the first start is carried out once the page listens',
      async () => {
        await app.close();
        app = await startApp(binary, screen.display, {}, null, ['--action=capture_rect']);
        await app.open('app://localhost/index.html');
        // trigger-rectangle-capture starts a real region selection: the frozen screen covers the window.
        assert.equal((await view('selection-overlay')).view, 'selection-overlay');
        // The window manager applies the full-screen size a moment after the view has switched.
        const size = await app.run(async () => {
          for (let i = 0; i < 100 && window.innerWidth !== 1920; i++) await new Promise((r) => setTimeout(r, 50));
          return [window.innerWidth, window.innerHeight];
        });
        assert.deepEqual(size.ok, [1920, 1080]);
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  screen.stop();
}
