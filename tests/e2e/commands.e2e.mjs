// The command surface of the real app: commands, plug-in commands, and the single instance.
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { endProcessGroup, runCases, startApp, startDisplay, until } from './harness.mjs';

const binary = process.argv[2];
const screen = await startDisplay();
const json = { 'Content-Type': 'application/json' };
let app;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const invoke = (command, args) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);
  const logFile = () => readFileSync(join(app.home, 'data', 'com.vantorel.app', 'logs', 'app.log'), 'utf8');

  const ok = await runCases([
    [
      'a sync command answers',
      async () => {
        assert.deepEqual(await invoke('greet', { name: 'Ada' }), { ok: "Hello, Ada! You've been greeted from C++!" });
      },
    ],
    [
      'an async command answers with its records',
      async () => {
        const r = await invoke('get_monitors_info', {});
        assert.ok(Array.isArray(r.ok), JSON.stringify(r));
        assert.equal(r.ok.length, 1);
        assert.deepEqual(
          { w: r.ok[0].width, h: r.ok[0].height, primary: r.ok[0].is_primary, index: r.ok[0].index },
          { w: 1920, h: 1080, primary: true, index: 0 },
        );
      },
    ],
    [
      'argument errors carry the exact texts',
      async () => {
        assert.deepEqual(await invoke('set_autostart', {}), {
          err: 'invalid args `enable` for command `set_autostart`: command set_autostart missing required key enable',
        });
        const r = await invoke('capture_region', { x: 0, y: 0, width: -1, height: 5 });
        assert.match(r.err, /^invalid args `width` for command `capture_region`: /);
      },
    ],
    [
      'front-end log lines reach app.log',
      async () => {
        assert.deepEqual(await invoke('frontend_log_info', { message: '[capture] captureScreen start', level: 3 }), { ok: null });
        await invoke('frontend_log_debug', { message: 'not verbose, not written' });
        const log = logFile();
        assert.match(log, /\] \[INFO\] \[capture\] captureScreen start\n/);
        assert.doesNotMatch(log, /not verbose, not written/);
      },
    ],
    [
      'the pending launch action is empty without --action',
      async () => {
        assert.deepEqual(await invoke('dispatch_pending_taskbar_action', {}), { ok: null });
      },
    ],
    [
      'window plug-in commands work on the calling window',
      async () => {
        assert.deepEqual(await invoke('plugin:window|is_maximized', {}), { ok: false });
      },
    ],
  ]);

  // Single instance: the first launch runs; a second one hands over and exits 0 without logging.
  const home = mkdtempSync(join(tmpdir(), 'vantorel-si-'));
  const run = join(home, 'run');
  mkdirSync(run, { mode: 0o700 });
  const env = {
    ...process.env,
    DISPLAY: screen.display,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_RUNTIME_DIR: run,
  };
  const first = spawn(binary, [], { env, stdio: 'ignore', detached: true });
  const log = join(home, 'data', 'com.vantorel.app', 'logs', 'app.log');
  const ok2 = await runCases([
    [
      'a second launch hands over, exits 0 and writes no log line',
      async () => {
        // The instance listens once its setup has run.
        const socket = join(run, 'com.vantorel.app', 'instance.sock');
        assert.ok(await until(() => existsSync(socket), Boolean), 'the first instance never listened');
        // The page logs its first view once it has drawn the launcher.
        const drawn = await until(() => readFileSync(log, 'utf8'), (text) => text.includes('[app.state] init'));
        assert.match(drawn, /\[app\.state\] init/);
        const second = spawnSync(binary, ['--action=show', 'a|b'], { env, timeout: 120000 });
        assert.equal(second.status, 0);
        // Every start opens the log with this line; the first instance may still be writing its
        // own later lines on a busy machine, so only the second launch's start is looked for.
        const starts = readFileSync(log, 'utf8').split('\n').filter((l) => l.includes('Logger initialized'));
        assert.equal(starts.length, 1, readFileSync(log, 'utf8'));
        assert.equal(first.exitCode, null);
      },
    ],
  ]);
  // Its web processes write their shader caches into the home folder for a while after the app
  // is gone; the folder goes once its whole group has.
  await endProcessGroup(first.pid);
  rmSync(home, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
  process.exitCode = ok && ok2 ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
}
