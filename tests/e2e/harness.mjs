// Drives the real app under Xvfb through WebKitWebDriver. Each run gets its own display, driver
// port and data folders, so runs never see each other or the user's settings.
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function freePort() {
  return new Promise((resolve, reject) => {
    const srv = createServer();
    srv.listen(0, '127.0.0.1', () => {
      const { port } = srv.address();
      srv.close(() => resolve(port));
    });
    srv.on('error', reject);
  });
}

async function waitFor(check, timeoutMs, what) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    try {
      if (await check()) return;
    } catch {
      /* not yet */
    }
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

/**
 * Probes again and again until `accept(value)` holds or `timeoutMs` has passed, and gives the last
 * value either way, so the caller's assertion shows what was seen. On a loaded machine a window
 * manager, a page or a recorder may take many seconds to get there: the deadline is generous, and
 * a case waits only as long as the condition needs.
 */
export async function until(probe, accept, timeoutMs = 60000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    let value;
    try {
      value = await probe();
      if (accept(value)) return value;
    } catch (e) {
      value = e;
    }
    if (Date.now() > end) return value;
    await sleep(50);
  }
}

// The command names of the processes in group `pgid`, read from /proc.
function groupMembers(pgid) {
  const names = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const fields = stat.slice(close + 2).split(' ');
      if (Number(fields[2]) === pgid && fields[0] !== 'Z') names.push(stat.slice(stat.indexOf('(') + 1, close));
    } catch {
      /* gone meanwhile */
    }
  }
  return names;
}

/**
 * Ends the process `pgid` and then the rest of the group it leads (it was spawned with
 * `detached: true`). The app's web and network processes outlive it for a moment, still writing
 * web storage and caches into its home folder, so they are given time to finish on their own;
 * the session bus helper the app autolaunches would wait for the X server, so it is ended.
 * Resolves once the group is empty.
 */
export async function endProcessGroup(pgid) {
  const signal = (target, sig) => {
    try {
      process.kill(target, sig);
    } catch {
      /* already gone */
    }
  };
  signal(pgid, 'SIGTERM');
  for (const end = Date.now() + 15000; Date.now() < end; await sleep(20)) {
    if (groupMembers(pgid).every((name) => name === 'dbus-launch')) break;
  }
  signal(-pgid, 'SIGTERM');
  for (const end = Date.now() + 10000; groupMembers(pgid).length > 0; await sleep(20)) {
    if (Date.now() > end) signal(-pgid, 'SIGKILL');
  }
}

/**
 * The desktop a suite runs on, as people have it: "bare" (an X server alone: nothing composites,
 * animates or manages windows), "picom" (openbox with picom drawing shadows and fades) or
 * "mutter" (GNOME's window manager and compositor, on a session bus of its own).
 */
export const desktop = process.env.VANTOREL_E2E_DESKTOP ?? 'bare';

// picom as Debian's sample configures it (shadows, fades), without vsync, which Xvfb cannot give.
const PICOM_CONFIG = `backend = "glx";
vsync = false;
use-damage = false;
shadow = true;
shadow-radius = 7;
shadow-offset-x = -7;
shadow-offset-y = -7;
fading = true;
fade-in-step = 0.03;
fade-out-step = 0.03;
`;

/** True once a compositing manager owns the display's _NET_WM_CM_S0. */
export function composited(display) {
  const probe = process.env.VANTOREL_E2E_X11_COMPOSITOR;
  if (!probe) return false;
  const r = spawnSync(probe, [], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  return r.stdout.trim() === '1';
}

function windowManagerRuns(display) {
  const r = spawnSync('xprop', ['-root', '_NET_SUPPORTING_WM_CHECK'], { env: { ...process.env, DISPLAY: display }, encoding: 'utf8' });
  return r.status === 0 && /window id/.test(r.stdout);
}

// Starts the window manager and compositor of `kind` on `display`; resolves with their stop.
async function startDesktop(display, kind) {
  if (kind === 'bare') return async () => undefined;
  const dir = mkdtempSync(join(tmpdir(), `vantorel-desktop-${kind}-`));
  const procs = [];
  const spawned = (cmd, args, env) => {
    const p = spawn(cmd, args, { env: { ...process.env, DISPLAY: display, ...env }, stdio: 'ignore', detached: true });
    procs.push(p);
    return p;
  };
  let busPid = null;
  if (kind === 'picom') {
    spawned('openbox', ['--sm-disable']);
    await waitFor(() => windowManagerRuns(display), 60000, 'openbox');
    const config = join(dir, 'picom.conf');
    writeFileSync(config, PICOM_CONFIG);
    spawned('picom', ['--config', config]);
  } else if (kind === 'mutter') {
    // mutter wants a session bus; a private one, so that it never meets another suite's.
    const bus = spawnSync('dbus-daemon', ['--session', '--fork', '--print-address=1', '--print-pid=1'], { encoding: 'utf8' });
    const [address, pid] = bus.stdout.trim().split('\n');
    if (!address) throw new Error(`no session bus for mutter: ${bus.stderr}`);
    busPid = Number(pid);
    // The app shares it: a tray host, were one there, would be on this bus.
    process.env.DBUS_SESSION_BUS_ADDRESS = address;
    spawned('mutter', ['--x11', '--replace', '--sm-disable'], { DBUS_SESSION_BUS_ADDRESS: address, XDG_RUNTIME_DIR: dir });
    await waitFor(() => windowManagerRuns(display), 60000, 'mutter');
  } else {
    throw new Error(`unknown desktop "${kind}"`);
  }
  await waitFor(() => composited(display), 60000, `${kind} compositing`);
  return async () => {
    for (const p of procs.reverse()) {
      if (p.exitCode !== null || p.signalCode !== null) continue;
      const gone = new Promise((r) => p.once('exit', r));
      p.kill('SIGTERM');
      await Promise.race([gone, sleep(5000).then(() => p.kill('SIGKILL'))]);
    }
    if (busPid) {
      try {
        process.kill(busPid, 'SIGTERM');
      } catch {
        /* gone */
      }
    }
    rmSync(dir, { recursive: true, force: true });
  };
}

/**
 * A window below all others that shows the tests' background: a solid colour or a tiled bitmap.
 * The root window is no background under a compositor, which paints its own.
 */
export async function startBackdrop(display) {
  const proc = spawn(process.env.VANTOREL_E2E_X11_BACKDROP, [], { env: { ...process.env, DISPLAY: display }, stdio: ['pipe', 'pipe', 'ignore'] });
  const answers = [];
  let waiting = null;
  let text = '';
  proc.stdout.on('data', (d) => {
    text += d;
    for (let i = text.indexOf('\n'); i >= 0; i = text.indexOf('\n')) {
      answers.push(text.slice(0, i));
      text = text.slice(i + 1);
    }
    if (waiting && answers.length) waiting();
  });
  const ask = async (line) => {
    proc.stdin.write(`${line}\n`);
    while (!answers.length) await new Promise((r) => (waiting = r));
    waiting = null;
    const answer = answers.shift();
    if (answer !== 'ok') throw new Error(`backdrop: "${line}" answered ${answer}`);
  };
  const hex = (c) => (Array.isArray(c) ? c.map((v) => v.toString(16).padStart(2, '0')).join('') : c.replace('#', ''));
  return {
    solid: (colour) => ask(`solid ${hex(colour)}`),
    tile: (file, fg, bg) => ask(`tile ${file} ${hex(fg)} ${hex(bg)}`),
    stop: async () => {
      if (proc.exitCode !== null) return;
      const gone = new Promise((r) => proc.once('exit', r));
      proc.stdin.end('quit\n');
      await gone;
    },
  };
}

/**
 * Splits the screen into monitors through RandR, as a desktop with several does: each of
 * `monitors` is { name, x, y, width, height, primary }. Xvfb has one output, and a monitor without
 * one is seen by RandR's clients but not by GTK: the primary monitor takes it, so that the app's
 * windows and its grabs agree on where the primary is.
 */
function setMonitors(display, monitors) {
  const env = { ...process.env, DISPLAY: display };
  // Millimetres at 96 dots per inch.
  const mm = (px) => Math.round((px * 25.4) / 96);
  // The output's monitor first: it replaces the one the server made for the output.
  const ordered = [...monitors].sort((a, b) => Number(!!b.primary) - Number(!!a.primary));
  ordered.forEach((m, i) => {
    const geometry = `${m.width}/${mm(m.width)}x${m.height}/${mm(m.height)}+${m.x}+${m.y}`;
    const r = spawnSync('xrandr', ['--setmonitor', `${m.primary ? '*' : ''}${m.name}`, geometry, i === 0 ? 'screen' : 'none'], {
      env,
      encoding: 'utf8',
    });
    if (r.status !== 0) throw new Error(`xrandr --setmonitor ${m.name}: ${r.stderr}`);
  });
  const listed = spawnSync('xrandr', ['--listmonitors'], { env, encoding: 'utf8' }).stdout;
  if (!listed.startsWith(`Monitors: ${monitors.length}`)) throw new Error(`the monitors were not taken: ${listed}`);
}

export async function startDisplay({ width = 1920, height = 1080, monitors = null } = {}) {
  // Xvfb picks the display itself (-displayfd) and takes its lock atomically: probing for a free
  // number first let two suites starting together settle on the same one, and the loser then
  // drove the winner's server.
  const proc = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', `${width}x${height}x24`, '-noreset', '-nolisten', 'tcp'], {
    stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
  });
  const exited = new Promise((resolve) => proc.once('exit', resolve));
  const number = await new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('timed out waiting for Xvfb')), 60000);
    proc.stdio[3].on('data', (d) => {
      text += d;
      if (text.includes('\n')) {
        clearTimeout(timer);
        resolve(text.trim());
      }
    });
    proc.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`Xvfb exited with ${code} before naming its display`));
    });
  }).catch((e) => {
    proc.kill('SIGKILL');
    throw e;
  });
  proc.stdio[3].destroy();
  const display = `:${number}`;
  let stopDesktop = async () => undefined;
  try {
    if (monitors) setMonitors(display, monitors);
    stopDesktop = await startDesktop(display, desktop);
  } catch (e) {
    proc.kill('SIGKILL');
    throw e;
  }
  return {
    display,
    // Waits for the server to be gone, so a suite ends with nothing of its own still running.
    stop: async () => {
      await stopDesktop();
      if (proc.exitCode === null && proc.signalCode === null) proc.kill();
      await exited;
    },
  };
}

// The sessions still open: a failed case shows what their apps logged last.
const liveSessions = new Set();

export class AppSession {
  constructor(base, id, driver, home) {
    this.base = base;
    this.id = id;
    this.driver = driver;
    this.home = home;
    liveSessions.add(this);
  }

  /** The last `lines` lines of the app's own log, or '' before it wrote one. */
  logTail(lines = Number(process.env.VANTOREL_E2E_LOG_LINES ?? 40)) {
    try {
      const log = readFileSync(join(this.home, 'data', 'com.vantorel.app', 'logs', 'app.log'), 'utf8');
      return log.trimEnd().split('\n').slice(-lines).join('\n');
    } catch {
      return '';
    }
  }

  async cmd(method, path, body) {
    const res = await fetch(`${this.base}/session/${this.id}${path}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (!res.ok) throw new Error(`${method} ${path}: ${JSON.stringify(json.value)}`);
    return json.value;
  }

  /** A key chord through the driver: `values` pressed in order, released in reverse. */
  keys(...values) {
    const down = values.map((v) => ({ type: 'keyDown', value: v }));
    const up = [...values].reverse().map((v) => ({ type: 'keyUp', value: v }));
    return this.cmd('POST', '/actions', { actions: [{ type: 'key', id: 'kb', actions: down.concat(up) }] });
  }

  /** Runs `fn` (a function's source) in the page with `args`; async functions are awaited. */
  run(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      Promise.resolve().then(() => (${fn})(...Array.prototype.slice.call(arguments, 0, -1)))
        .then((v) => done({ ok: v === undefined ? null : v }), (e) => done({ err: e instanceof Error ? e.message : String(e) }));`;
    return this.cmd('POST', '/execute/async', { script, args });
  }

  open(url) {
    return this.cmd('POST', '/url', { url });
  }

  windowHandles() {
    return this.cmd('GET', '/window/handles');
  }

  switchTo(handle) {
    return this.cmd('POST', '/window', { handle });
  }

  newWindow() {
    return this.cmd('POST', '/window/new', { type: 'window' });
  }

  async close({ keepHome = false } = {}) {
    liveSessions.delete(this);
    try {
      await fetch(`${this.base}/session/${this.id}`, { method: 'DELETE' });
    } catch {
      /* the app may already be gone */
    }
    // The driver leads a group that holds the app and everything the app started.
    await endProcessGroup(this.driver.pid);
    if (!keepHome) {
      try {
        rmSync(this.home, { recursive: true, force: true, maxRetries: 5, retryDelay: 100 });
      } catch {
        /* a temporary folder left behind is harmless */
      }
    }
  }
}

// True when process `pid` holds the listening TCP socket of `port`.
function listensOn(pid, port) {
  const inodes = new Set();
  for (const table of ['/proc/net/tcp', '/proc/net/tcp6']) {
    try {
      for (const line of readFileSync(table, 'utf8').split('\n').slice(1)) {
        const cols = line.trim().split(/\s+/);
        if (cols.length > 9 && cols[3] === '0A' && parseInt(cols[1].split(':').pop(), 16) === port) inodes.add(cols[9]);
      }
    } catch {
      /* no such table */
    }
  }
  try {
    return readdirSync(`/proc/${pid}/fd`).some((fd) => {
      try {
        const m = /^socket:\[(\d+)\]$/.exec(readlinkSync(`/proc/${pid}/fd/${fd}`));
        return m !== null && inodes.has(m[1]);
      } catch {
        return false;
      }
    });
  } catch {
    return false;
  }
}

/**
 * Starts WebKitWebDriver on a free port. Another suite may take the port between the look-up and
 * the driver's bind; /status would then answer from that suite's driver, so only a listener
 * owned by ours counts, and a driver that could not listen is started again on another port.
 */
async function startDriver(env) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', ['-p', String(port)], { env, stdio: ['ignore', 'pipe', 'pipe'], detached: true });
    let output = '';
    driver.stdout.on('data', (d) => (output += d));
    driver.stderr.on('data', (d) => (output += d));
    await waitFor(() => driver.exitCode !== null || driver.signalCode !== null || listensOn(driver.pid, port), 60000, 'WebKitWebDriver');
    if (driver.exitCode === null && driver.signalCode === null) return { driver, port, output: () => output };
  }
  throw new Error('WebKitWebDriver found no port to listen on');
}

export async function startApp(binary, display, extraEnv = {}, reuseHome = null, extraArgs = []) {
  const home = reuseHome ?? mkdtempSync(join(tmpdir(), 'vantorel-e2e-'));
  const env = {
    ...process.env,
    DISPLAY: display,
    HOME: home,
    XDG_DATA_HOME: join(home, 'data'),
    XDG_CACHE_HOME: join(home, 'cache'),
    XDG_CONFIG_HOME: join(home, 'config'),
    XDG_RUNTIME_DIR: join(home, 'run'),
    ...extraEnv,
  };
  const { driver, port, output: driverOutput } = await startDriver(env);
  const base = `http://127.0.0.1:${port}`;
  await waitFor(async () => (await fetch(`${base}/status`)).ok, 60000, 'WebKitWebDriver');
  const res = await fetch(`${base}/session`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({
      capabilities: {
        alwaysMatch: {
          'webkitgtk:browserOptions': { binary, args: ['--automation', ...extraArgs] },
          // A page script that waits for a condition may take long on a loaded machine.
          timeouts: { script: 120000, pageLoad: 120000 },
        },
      },
    }),
  });
  const json = await res.json();
  if (!res.ok) {
    await endProcessGroup(driver.pid);
    throw new Error(`session not created: ${JSON.stringify(json.value)}\n${driverOutput()}`);
  }
  const session = new AppSession(base, json.value.sessionId, driver, home);
  session.output = driverOutput;
  return session;
}

/**
 * Decodes a CaptureResult in the app's page: { width, height, hash } with the FNV-1a hash of its
 * RGBA bytes, and `pixel` [r, g, b, a] at (x, y) when a point is given.
 */
export async function readCapture(app, result, x = null, y = null) {
  return app.run(
    async (r, px, py) => {
      const img = new Image();
      img.src = 'data:image/png;base64,' + r.data;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      const bytes = g.getImageData(0, 0, img.width, img.height).data;
      let hash = 2166136261;
      for (let i = 0; i < bytes.length; i++) hash = Math.imul(hash ^ bytes[i], 16777619) >>> 0;
      const out = { width: img.width, height: img.height, hash };
      if (px !== null) out.pixel = Array.from(g.getImageData(px, py, 1, 1).data);
      return out;
    },
    result,
    x,
    y,
  );
}

const logTails = () =>
  [...liveSessions].map((s) => `app log, last lines:\n${s.logTail() || '(empty)'}`).join('\n') || '(no app running)';

/**
 * A tiny runner: named cases, one line each, and the closing count. After a failed case
 * `diagnose` is asked what the app was doing; without one, the running apps' logs say.
 */
export async function runCases(cases, diagnose = logTails) {
  let passed = 0;
  let failed = 0;
  for (const [name, fn] of cases) {
    try {
      await fn();
      passed++;
      console.log(`ok - ${name}`);
    } catch (e) {
      failed++;
      console.log(`not ok - ${name}\n  ${e instanceof Error ? e.stack : e}`);
      if (diagnose) {
        const seen = await Promise.resolve()
          .then(diagnose)
          .catch((d) => `(no diagnosis: ${d})`);
        console.log(String(seen).replace(/^/gm, '  # '));
      }
    }
  }
  console.log(`${passed} passed, ${failed} failed`);
  return failed === 0;
}
