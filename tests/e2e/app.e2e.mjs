// End-to-end: the real executable under Xvfb, its pages served from inside it.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { runCases, startApp, startDisplay, until } from './harness.mjs';

const [binary, closeRequest] = process.argv.slice(2);
if (!binary || !closeRequest) {
  console.error('usage: app.e2e.mjs <path to vantorel> <path to x11_close_request>');
  process.exit(2);
}

const screen = await startDisplay();
let app;
try {
  app = await startApp(binary, screen.display);
  await app.open('app://localhost/index.html');
  const log = () => readFileSync(join(app.home, 'data', 'com.vantorel.app', 'logs', 'app.log'), 'utf8');

  const ok = await runCases([
    [
      'index.html comes from the embedded assets, with the bridge, and renders',
      async () => {
        await until(
          async () => (await app.run(() => document.documentElement.dataset.rendered)).ok,
          (rendered) => rendered === 'true',
        );
        const r = await app.run(() => {
          return {
            origin: location.origin,
            bridge: typeof window.__VANTOREL__?.invoke,
            label: window.__VANTOREL__?.label,
            rendered: document.documentElement.dataset.rendered,
            text: document.body.innerText,
            view: document.documentElement.dataset.view,
          };
        });
        assert.deepEqual(r.ok, { origin: 'app://localhost', bridge: 'function', label: 'main', rendered: 'true', text: r.ok.text, view: r.ok.view });
        assert.equal(r.ok.view, 'compact');
      },
    ],
    [
      'the bridge cannot be replaced by page code',
      async () => {
        const r = await app.run(() => {
          try {
            window.__VANTOREL__ = null;
          } catch {
            /* strict pages throw */
          }
          return typeof window.__VANTOREL__.invoke;
        });
        assert.equal(r.ok, 'function');
      },
    ],
    [
      'an unknown command rejects with its text',
      async () => {
        const r = await app.run(() => window.__VANTOREL__.invoke('Greet', '{}', { 'Content-Type': 'application/json' }));
        assert.deepEqual(r, { err: 'Command Greet not found' });
      },
    ],
    [
      'commands run only for POST requests of the page',
      async () => {
        const r = await app.run(async () => {
          const res = await fetch('/__vantorel/invoke/greet');
          return { status: res.status, text: await res.text() };
        });
        assert.deepEqual(r.ok, { status: 405, text: 'Commands are invoked with POST' });
      },
    ],
    [
      'a fallback path is served with the type of the file that answers',
      async () => {
        const r = await app.run(async () => {
          const res = await fetch('/color-toast');
          const text = await res.text();
          return { status: res.status, type: res.headers.get('content-type'), page: text.includes('color-toast') };
        });
        assert.deepEqual(r.ok, { status: 200, type: 'text/html', page: true });
      },
    ],
    [
      'console output of a page reaches standard output',
      async () => {
        await app.run(() => console.log('hello from the page', { n: 1 }));
        await until(app.output, (out) => out.includes('[console.log] main: hello from the page {"n":1}'));
        assert.match(app.output(), /\[console\.log\] main: hello from the page \{"n":1\}/);
      },
    ],
    [
      'navigation to another origin is refused',
      async () => {
        await app.run(() => {
          location.href = 'https://example.invalid/';
        });
        const refused = await until(log, (text) => text.includes('[window] navigation refused: https://example.invalid/'));
        assert.match(refused, /\[WARN\] \[window\] navigation refused: https:\/\/example\.invalid\//);
        const r = await app.run(() => location.origin);
        assert.equal(r.ok, 'app://localhost');
      },
    ],
    [
      'every window of the app carries the 16 x 16 default icon',
      async () => {
        const env = { ...process.env, DISPLAY: screen.display };
        const found = spawnSync('xdotool', ['search', '--class', 'com.vantorel.app'], { env, encoding: 'utf8' });
        const ids = found.stdout.split('\n').filter(Boolean);
        assert.ok(ids.length > 0, found.stderr);
        let mapped = 0;
        for (const id of ids) {
          const attrs = spawnSync('xwininfo', ['-id', id], { env, encoding: 'utf8' }).stdout;
          if (!/Map State: IsViewable/.test(attrs) || /Override Redirect State: yes/.test(attrs)) continue;
          mapped++;
          const prop = spawnSync('xprop', ['-id', id, '_NET_WM_ICON'], { env, encoding: 'utf8' }).stdout;
          assert.match(prop, /Icon \(16 x 16\)/, `window ${id}: ${prop}`);
        }
        assert.ok(mapped > 0);
      },
    ],
    [
      'with no tray icon, a close request on the launcher ends the app, which starts again',
      async () => {
        const json = { 'Content-Type': 'application/json' };
        const invoke = (command) => app.run((c, h) => window.__VANTOREL__.invoke(c, '{}', h), command, json);
        assert.deepEqual(await invoke('plugin:window|show'), { ok: null });
        assert.deepEqual(await invoke('plugin:window|is_visible'), { ok: true });
        // Once the page listens: a close before that would find nobody to hand it to.
        await until(async () => (await app.run(() => document.documentElement.dataset.view)).ok, (v) => v === 'compact');
        const asked = spawnSync(closeRequest, ['com.vantorel.app'], { env: { ...process.env, DISPLAY: screen.display }, encoding: 'utf8' });
        assert.equal(asked.stdout.trim(), '1', asked.stderr);
        const ended = await until(() => app.run(() => 1).then((r) => r.ok !== 1, () => true), Boolean);
        assert.equal(ended, true, 'the app runs on with nothing on the screen');
        await app.close();
        app = await startApp(binary, screen.display);
        await app.open('app://localhost/index.html');
        assert.deepEqual(await invoke('greet'), { err: 'invalid args `name` for command `greet`: command greet missing required key name' });
      },
    ],
    [
      'a file dialog closed with Escape answers nothing and leaves GTK nothing to complain about',
      async () => {
        await app.run(() => {
          window.__dialog = window.__VANTOREL__
            .invoke('plugin:dialog|open', JSON.stringify({ title: 'Pick one' }), { 'Content-Type': 'application/json' })
            .then((v) => ({ ok: v }), (e) => ({ err: String(e) }));
        });
        const env = { ...process.env, DISPLAY: screen.display };
        const shown = () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Pick one$'], { env }).status === 0;
        assert.ok(await until(shown, Boolean), 'the dialog never showed');
        spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Pick one$', 'windowfocus', '--sync', 'key', 'Escape'], { env });
        assert.deepEqual((await app.run(() => window.__dialog)).ok, { ok: null });
        // Events still queued for the dialog are handled before a later command is answered.
        await app.run(() => window.__VANTOREL__.invoke('plugin:window|is_visible', '{}', { 'Content-Type': 'application/json' }));
        assert.doesNotMatch(app.output(), /Gtk-CRITICAL/);
      },
    ],
    [
      'a file dialog shows even while Escape is held down, a second one meanwhile fails with its reason, and Escape pressed anew closes it',
      async () => {
        const env = { ...process.env, DISPLAY: screen.display };
        const json = { 'Content-Type': 'application/json' };
        spawnSync('xdotool', ['keydown', 'Escape'], { env });
        try {
          await app.run((h) => {
            window.__held = window.__VANTOREL__
              .invoke('plugin:dialog|open', JSON.stringify({ title: 'Held key' }), h)
              .then((v) => ({ ok: v }), (e) => ({ err: String(e) }));
          }, json);
          const shown = () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Held key$'], { env }).status === 0;
          assert.ok(await until(shown, Boolean), 'the dialog never showed');
          const second = await app.run((h) => window.__VANTOREL__.invoke('plugin:dialog|open', JSON.stringify({ title: 'Second' }), h), json);
          assert.deepEqual(second, { err: 'Another file dialog is already open' });
        } finally {
          spawnSync('xdotool', ['keyup', 'Escape'], { env });
        }
        spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Held key$', 'windowfocus', '--sync', 'key', 'Escape'], { env });
        assert.deepEqual((await app.run(() => window.__held)).ok, { ok: null });
      },
    ],
    [
      'the log file starts with "Logger initialized"',
      async () => {
        assert.match(log().split('\n')[0], /^\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\] \[INFO\] Logger initialized$/);
      },
    ],
    [
      'web storage survives a restart',
      async () => {
        await app.run(() => localStorage.setItem('vantorel-e2e', 'kept'));
        const home = app.home;
        await app.close({ keepHome: true });
        app = await startApp(binary, screen.display, {}, home);
        await app.open('app://localhost/index.html');
        const r = await app.run(() => localStorage.getItem('vantorel-e2e'));
        assert.equal(r.ok, 'kept');
      },
    ],
    [
      "when a window's page process dies, the log says so, the page comes back and the person is told",
      async () => {
        const env = { ...process.env, DISPLAY: screen.display };
        const children = (pid) =>
          readdirSync('/proc')
            .filter((e) => /^\d+$/.test(e))
            .filter((e) => {
              try {
                const stat = readFileSync(`/proc/${e}/stat`, 'utf8');
                return Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) === pid;
              } catch {
                return false;
              }
            })
            .map(Number);
        const comm = (pid) => readFileSync(`/proc/${pid}/comm`, 'utf8').trim();
        const host = children(app.driver.pid).find((p) => comm(p) === 'vantorel');
        assert.ok(host, 'the app process');
        const pages = children(host).filter((p) => comm(p).startsWith('WebKitWebProces'));
        assert.ok(pages.length > 0, 'its page processes');
        for (const p of pages) process.kill(p, 'SIGKILL');
        const logged = await until(log, (text) => /\[ERROR\] \[window\] main: the page's process ended \(it crashed\); the page is loaded again/.test(text));
        assert.match(logged, /\[window\] main: the page's process ended \(it crashed\); the page is loaded again/);
        // The page is loaded again in a new process. (The driver's session ends with the old one,
        // so this case comes last.)
        const fresh = await until(
          () => children(host).filter((p) => comm(p).startsWith('WebKitWebProces') && !pages.includes(p)),
          (list) => list.length > 0,
        );
        assert.ok(fresh.length > 0, 'no page process came back');
        const told = () => spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Page reloaded$'], { env }).status === 0;
        assert.ok(await until(told, Boolean), 'the notice never showed');
        // One notice per window whose page died; each goes with its button.
        const cleared = await until(() => {
          if (!told()) return true;
          spawnSync('xdotool', ['search', '--onlyvisible', '--name', '^Page reloaded$', 'windowfocus', '--sync', 'key', 'Return'], { env });
          return false;
        }, Boolean);
        assert.ok(cleared, 'a notice stayed');
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
}
