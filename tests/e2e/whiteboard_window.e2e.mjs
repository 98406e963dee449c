// End-to-end: the whiteboard's window under a window manager (openbox), entered from the launcher
// again and again: every entry must reach the work area, with the whole header in view. A request
// the window manager drops must be made again, not left as a 640 x 480 board.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { runCases, startApp, startDisplay, until } from './harness.mjs';

const [binary] = process.argv.slice(2);
if (!binary) {
  console.error('usage: whiteboard_window.e2e.mjs <path to vantorel>');
  process.exit(2);
}

const screen = await startDisplay();
const env = { ...process.env, DISPLAY: screen.display };
const wm = spawn('openbox', ['--sm-disable'], { env, stdio: 'ignore', detached: true });
let app;
let ok = false;
try {
  // The window manager is up once it has named itself on the root window.
  await until(
    () => spawnSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env, encoding: 'utf8' }).stdout,
    (out) => /window id/.test(out ?? ''),
    30000,
  );
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const launcher = async () =>
    (await app.run(() => [document.documentElement.dataset.view, !!document.querySelector('[aria-label="Whiteboard"]')])).ok;
  await until(launcher, (v) => v?.[1] === true);
  // The work area as the window manager publishes it.
  const workArea = (() => {
    const out = spawnSync('xprop', ['-root', '_NET_WORKAREA'], { env, encoding: 'utf8' }).stdout ?? '';
    const n = out.split('=')[1]?.split(',').map((v) => Number(v.trim()));
    return n && n.length >= 4 ? { width: n[2], height: n[3] } : { width: 1920, height: 1080 };
  })();
  /** The board as shown: the view, the page's size once the veil is down, and the header's right end. */
  const board = async () =>
    (
      await app.run(() => {
        const canvas = document.querySelector('[data-testid="whiteboard-canvas"]');
        if (!canvas) return null;
        const r = canvas.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        if (!hit?.closest('[data-testid="whiteboard-surface"]')) return null;
        const close = document.querySelector('[data-testid="whiteboard-header"] [aria-label="Close"]')?.getBoundingClientRect();
        return { width: window.innerWidth, height: window.innerHeight, closeRight: close ? close.right : null };
      })
    ).ok;
  ok = await runCases([
    [
      'ten entries from the launcher all fill the work area with the whole header in view',
      async () => {
        for (let entry = 1; entry <= 10; entry++) {
          await app.run(() => document.querySelector('[aria-label="Whiteboard"]').click());
          const shown = await until(board, (b) => b !== null, 30000);
          assert.ok(shown, `entry ${entry}: the board never showed`);
          // The window reaches the work area (the veil waits for it, asking again if need be).
          const sized = await until(board, (b) => b?.width === workArea.width && b?.height === workArea.height, 10000);
          assert.deepEqual(
            sized && [sized.width, sized.height],
            [workArea.width, workArea.height],
            `entry ${entry}: the board is ${JSON.stringify(shown)}, the work area ${JSON.stringify(workArea)}`,
          );
          assert.ok(sized.closeRight !== null && sized.closeRight <= workArea.width, `entry ${entry}: the header is cut off`);
          await app.run(() =>
            window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'trigger-whiteboard-toggle', payload: {} }), {
              'Content-Type': 'application/json',
            }),
          );
          await until(launcher, (v) => v?.[0] === 'compact' && v?.[1] === true);
        }
      },
    ],
  ]);
} finally {
  await app?.close();
  try {
    process.kill(-wm.pid);
  } catch {
    /* gone already */
  }
  await screen.stop();
}
process.exit(ok ? 0 : 1);
