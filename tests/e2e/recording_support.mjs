// What the recording suites and the recording benchmark share: a private sound server with a test
// microphone fed a tone in real time, clicks and drags with real X input, and waits on the page.
import { spawn, spawnSync } from 'node:child_process';
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Resolves with the check's value once it is truthy; throws after `timeoutMs`. */
export async function until(check, what, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      const value = await check();
      if (value) return value;
    } catch {
      /* not yet */
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(30);
  }
}

/** A sound server that never idles out; "Test Microphone" hears a 1 kHz tone played in real time. */
export async function startPulse() {
  const dir = mkdtempSync(join(tmpdir(), 'vantorel-rec-pulse-'));
  mkdirSync(join(dir, 'runtime'));
  mkdirSync(join(dir, 'home'));
  chmodSync(join(dir, 'runtime'), 0o700);
  const socket = join(dir, 'runtime', 'native');
  writeFileSync(
    join(dir, 'test.pa'),
    [
      'load-module module-null-sink sink_name=nullsink rate=48000 channels=2',
      `load-module module-remap-source source_name=testmic master=nullsink.monitor source_properties='device.description="Test Microphone"'`,
      'set-default-source testmic',
      'set-default-sink nullsink',
      `load-module module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
    ].join('\n') + '\n',
  );
  const env = { ...process.env, XDG_RUNTIME_DIR: join(dir, 'runtime'), HOME: join(dir, 'home') };
  const daemon = spawn(
    'pulseaudio',
    ['-n', '-F', join(dir, 'test.pa'), '--daemonize=no', '--exit-idle-time=-1', '--use-pid-file=no', '--realtime=no', '--high-priority=no'],
    { env, stdio: 'ignore' },
  );
  const server = `unix:${socket}`;
  const clientEnv = { ...process.env, PULSE_SERVER: server };
  await until(() => spawnSync('pactl', ['info'], { env: clientEnv, stdio: 'ignore' }).status === 0, 'PulseAudio', 20000);
  const tone = join(dir, 'tone.wav');
  spawnSync('sox', ['-n', '-r', '48000', '-c', '2', '-b', '16', tone, 'synth', '120', 'sine', '1000', 'vol', '0.5']);
  const player = spawn('paplay', ['--latency-msec=20', '-d', 'nullsink', tone], { env: clientEnv, stdio: 'ignore' });
  return {
    server,
    /**
     * Switches the test microphone's tone off or on at once: the player is stopped or continued
     * by a signal, so no command's start-up stands between the call and the sound (the player
     * keeps 20 ms queued, which plays out).
     */
    setTone(on) {
      process.kill(player.pid, on ? 'SIGCONT' : 'SIGSTOP');
    },
    stop() {
      player.kill('SIGCONT');
      player.kill();
      daemon.kill();
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

export function xinput(display) {
  const env = { ...process.env, DISPLAY: display };
  const run = (...args) => {
    const r = spawnSync('xdotool', args, { env, encoding: 'utf8' });
    if (r.status !== 0) throw new Error(`xdotool ${args.join(' ')}: ${r.stderr}`);
  };
  return {
    move(x, y) {
      run('mousemove', '--sync', String(Math.round(x)), String(Math.round(y)));
    },
    click(x, y) {
      run('mousemove', '--sync', String(Math.round(x)), String(Math.round(y)));
      run('click', '1');
    },
    /** Clicks wherever the pointer is. */
    press() {
      run('click', '1');
    },
    async drag(from, to) {
      run('mousemove', '--sync', String(from.x), String(from.y));
      run('mousedown', '1');
      for (let i = 1; i <= 8; i++) {
        run('mousemove', String(Math.round(from.x + ((to.x - from.x) * i) / 8)), String(Math.round(from.y + ((to.y - from.y) * i) / 8)));
        await sleep(15);
      }
      run('mouseup', '1');
    },
  };
}

/** Where on the screen the centre of the page's first element matching `selector` is, or null. */
export async function screenCentre(app, selector) {
  const r = await app.run((sel) => {
    const el = document.querySelector(sel);
    if (!el) return null;
    const b = el.getBoundingClientRect();
    if (b.width === 0) return null;
    const ratio = window.devicePixelRatio || 1;
    return { x: (window.screenX + b.left + b.width / 2) * ratio, y: (window.screenY + b.top + b.height / 2) * ratio, disabled: !!el.disabled };
  }, selector);
  return r.ok;
}

/**
 * Clicks the element once it is on the screen, enabled and under the pointer. A window the window
 * manager is still placing reports where it was, so a click sent to the computed point alone can
 * land on a neighbouring button: the page itself must see the pointer over the element first.
 */
export async function clickElement(app, input, selector, what = selector) {
  const hovered = async () => (await app.run((sel) => document.querySelector(sel)?.matches(':hover') ?? false, selector)).ok;
  let nudge = 0;
  await until(async () => {
    const c = await screenCentre(app, selector);
    if (!c || c.disabled) return false;
    // A pointer already resting on the point sends no motion: move it by one pixel each try.
    nudge = nudge === 0 ? 1 : 0;
    input.move(c.x + nudge, c.y);
    if (!(await until(hovered, `${what} under the pointer`, 2000).catch(() => false))) return false;
    // A window the window manager is still moving carries the element away from the pointer.
    const now = await screenCentre(app, selector);
    return !!now && Math.abs(now.x - c.x) <= 2 && Math.abs(now.y - c.y) <= 2;
  }, what);
  input.press();
}

export const viewOf = async (app) => (await app.run(() => document.documentElement.dataset.view ?? null)).ok;
export const textOf = async (app, selector) =>
  (await app.run((sel) => document.querySelector(sel)?.textContent ?? null, selector)).ok;

/** The app's view and the last lines of its log under `home`, for a failed case's report. */
export async function appState(app, home, lines = 120) {
  const view = await viewOf(app).catch(() => '?');
  let log = '';
  try {
    log = readFileSync(join(home, 'data', 'com.vantorel.app', 'logs', 'app.log'), 'utf8').split('\n').slice(-lines).join('\n');
  } catch (e) {
    log = `(no log: ${e.message})`;
  }
  return `view: ${view}\n${log}`;
}

/** Chooses the first microphone in the recorder bar's list, once the bar has read the list. */
export async function chooseMicrophone(app) {
  await until(async () => (await app.run(() => document.querySelectorAll('[data-testid="audio-select"] option').length)).ok > 1, 'the microphones');
  await app.run(() => {
    const select = document.querySelector('[data-testid="audio-select"]');
    const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, 'value').set;
    set.call(select, select.options[1].value);
    select.dispatchEvent(new Event('change', { bubbles: true }));
  });
}
