// Still capture as a person takes it, in the real app under Xvfb: the quick-capture hotkey
// pressed through XTest until the selection screen shows the frozen, dimmed screen (read back
// from the X server), and a full-screen drag's release until the editor has drawn the image.
// Beside them: the capture back end's own share (from the page's start_region_capture call to the
// selection data arriving: hide, wait for main to leave the screen, grab, PNG), ffmpeg's x11grab
// of one raw frame, and the peer: Debian's flameshot (`flameshot gui` with its daemon running,
// installed with apt when missing) until its overlay has changed the same probe point.
// Median of RUNS at 1920x1080 and 3840x2160, idle and with every core but two busy.
// Usage: node bench/capture/overlay.mjs BUILD_DIR [RUNS]
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 10);
const probe = join(build, 'bench/capture/bench_overlay_probe');
const binary = join(build, 'vantorel');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const fmt = (v) => (Number.isFinite(v) ? v.toFixed(1).padStart(7) : '    n/a');

// The root colour and what the overlay's 50 % black veil makes of it.
const ROOT = [200, 120, 60];
const DIMMED = ROOT.map((c) => Math.round(c / 2));

async function measure(size) {
  const [w, h] = size;
  const screen = await startDisplay({ width: w, height: h });
  const env = { ...process.env, DISPLAY: screen.display };
  spawnSync('xsetroot', ['-solid', `rgb:${ROOT.map((c) => c.toString(16).padStart(2, '0')).join('/')}`], { env });
  const app = await startApp(binary, screen.display);
  const out = { overlay: [], backend: [], release: [], grab: [], decode: [], ready: [] };
  try {
    await app.open('app://localhost/index.html');
    const page = (fn, ...args) => app.run(fn, ...args).then((r) => r.ok);
    const view = (want) =>
      page(async (v) => {
        for (let i = 0; i < 400 && document.documentElement.dataset.view !== v; i++) await new Promise((r) => setTimeout(r, 25));
        return document.documentElement.dataset.view;
      }, want);
    await view('compact');
    for (let i = 0; i < 200; i++) {
      const r = await page(() =>
        window.__VANTOREL__.invoke('plugin:global-shortcut|is_registered', JSON.stringify({ shortcut: 'Ctrl+Shift+C' }), {
          'Content-Type': 'application/json',
        }),
      );
      if (r === true) break;
      await sleep(50);
    }
    // The probe point: left middle, clear of the hint and the shape bar.
    const at = [Math.round(w / 20), Math.round(h / 2)];
    for (let run = 0; run <= runs; run++) {
      await page(() => performance.clearMarks());
      const r = spawnSync(probe, ['ctrl+shift+c', String(at[0]), String(at[1]), ...DIMMED.map(String), '15000'], {
        env,
        encoding: 'utf8',
      });
      const shown = Number(r.stdout.trim());
      await view('quick-capture-overlay');
      const marks = await page(async () => {
        for (let i = 0; i < 200 && !performance.getEntriesByName('selection:ready').length; i++)
          await new Promise((res) => setTimeout(res, 10));
        const t = (n) => performance.getEntriesByName(n).at(-1)?.startTime ?? NaN;
        return {
          start: t('capture:start-region'),
          data: t('capture:selection-data'),
          decoded: t('selection:decoded'),
          ready: t('selection:ready'),
        };
      });
      // A full-screen drag and its release.
      spawnSync('xdotool', ['mousemove', '0', '0', 'mousedown', '1', 'mousemove', String(w - 1), String(h - 1), 'mouseup', '1'], { env });
      const done = await page(async () => {
        for (let i = 0; i < 400 && !performance.getEntriesByName('editor-screenshot-rendered').length; i++)
          await new Promise((res) => setTimeout(res, 10));
        const t = (n) => performance.getEntriesByName(n).at(-1)?.startTime ?? NaN;
        const from = t('selection:release');
        const steps = performance
          .getEntriesByType('mark')
          .filter((m) => m.startTime >= from)
          .map((m) => `${m.name}+${Math.round(m.startTime - from)}`)
          .join(' ');
        const before = performance
          .getEntriesByType('mark')
          .filter((m) => m.startTime < from)
          .map((m) => `${m.name}@${Math.round(m.startTime)}`)
          .join(' ');
        return { ms: t('editor-screenshot-rendered') - from, steps, before };
      });
      if (process.env.BENCH_DETAIL) console.log(`  run ${run}: ${done.before}\n    ${done.steps}`);
      await page(() =>
        window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'delete-screenshot-editor', payload: {} }), {
          'Content-Type': 'application/json',
        }),
      );
      await view('compact');
      await sleep(300);
      const t0 = performance.now();
      spawnSync('ffmpeg', ['-loglevel', 'error', '-f', 'x11grab', '-video_size', `${w}x${h}`, '-i', screen.display, '-frames:v', '1', '-f', 'rawvideo', '-y', '/dev/null'], { env });
      const grab = performance.now() - t0;
      if (run === 0) continue; // warm-up
      out.overlay.push(shown);
      out.backend.push(marks.data - marks.start);
      out.decode.push(marks.decoded - marks.data);
      out.ready.push(marks.ready - marks.decoded);
      out.release.push(done.ms);
      out.grab.push(grab);
    }
  } finally {
    await app.close();
    await screen.stop();
  }
  return out;
}

// The peer: the screen read back after `flameshot gui` until the probe point has changed colour,
// with the daemon already running on a private session bus and its first-run help turned off.
function havePeer() {
  if (spawnSync('sh', ['-c', 'command -v flameshot'], { stdio: 'ignore' }).status === 0) return true;
  const apt = spawnSync('apt-get', ['install', '-y', '--no-install-recommends', 'flameshot'], {
    stdio: 'ignore',
    env: { ...process.env, DEBIAN_FRONTEND: 'noninteractive' },
  });
  return apt.status === 0;
}

async function measurePeer(size) {
  const [w, h] = size;
  const screen = await startDisplay({ width: w, height: h });
  const home = mkdtempSync(join(tmpdir(), 'bench-peer-'));
  mkdirSync(join(home, '.config/flameshot'), { recursive: true });
  writeFileSync(
    join(home, '.config/flameshot/flameshot.ini'),
    '[General]\nshowStartupLaunchMessage=false\nshowHelp=false\nshowDesktopNotification=false\ndisabledTrayIcon=true\nshowSidePanelButton=false\n',
  );
  const base = { ...process.env, DISPLAY: screen.display, HOME: home, XDG_CONFIG_HOME: join(home, '.config') };
  spawnSync('xsetroot', ['-solid', `rgb:${ROOT.map((c) => c.toString(16).padStart(2, '0')).join('/')}`], { env: base });
  // A bus of its own, run in the foreground so that it is this script's child to end.
  const address = `unix:path=${join(home, 'bus')}`;
  const bus = spawn('dbus-daemon', ['--session', '--nofork', `--address=${address}`], { env: base, stdio: 'ignore' });
  const env = { ...base, DBUS_SESSION_BUS_ADDRESS: address };
  for (let i = 0; i < 100 && !existsSync(join(home, 'bus')); i++) await sleep(50);
  const daemon = spawn('flameshot', [], { env, stdio: 'ignore' });
  const out = [];
  const at = [Math.round(w / 20), Math.round(h / 2)];
  try {
    for (let i = 0; i < 200; i++) {
      const r = spawnSync(
        'dbus-send',
        ['--session', '--print-reply', '--dest=org.freedesktop.DBus', '/org/freedesktop/DBus', 'org.freedesktop.DBus.NameHasOwner', 'string:org.flameshot.Flameshot'],
        { env, encoding: 'utf8' },
      );
      if (/boolean true/.test(r.stdout ?? '')) break;
      await sleep(50);
    }
    for (let run = 0; run <= runs; run++) {
      const r = spawnSync(probe, ['run:flameshot,gui', String(at[0]), String(at[1]), ...ROOT.map(String), '15000', 'differs'], {
        env,
        encoding: 'utf8',
      });
      const shown = Number(r.stdout.trim());
      // Escape until the plain screen is back.
      for (let i = 0; i < 20; i++) {
        spawnSync('xdotool', ['key', 'Escape'], { env });
        const back = spawnSync(probe, ['none', String(at[0]), String(at[1]), ...ROOT.map(String), '1000'], { env, encoding: 'utf8' });
        if (back.status === 0) break;
      }
      await sleep(300);
      if (run > 0) out.push(shown);
    }
  } finally {
    daemon.kill();
    bus.kill();
    await screen.stop();
    rmSync(home, { recursive: true, force: true });
  }
  return out;
}

function hogs(n) {
  return Array.from({ length: n }, () => spawn(process.execPath, ['-e', 'for(;;){}'], { stdio: 'ignore' }));
}

console.log(`== still capture in the app (median of ${runs}; ms) ==`);
const peer = havePeer();
console.log('load   size        hotkey→overlay  back end share  front-end share  release→editor  ffmpeg raw grab  flameshot gui→overlay');
// BENCH_LOADS=idle and BENCH_SIZES=1920x1080 narrow a run while working on one figure.
const loads = (process.env.BENCH_LOADS ?? 'idle,loaded').split(',');
const sizes = (process.env.BENCH_SIZES ?? '1920x1080,3840x2160').split(',').map((s) => s.split('x').map(Number));
for (const load of loads) {
  const busy = load === 'loaded' ? hogs(Math.max(1, cpus().length - 2)) : [];
  try {
    for (const size of sizes) {
      const m = process.env.BENCH_PEER_ONLY ? { overlay: [], backend: [], release: [], grab: [], decode: [], ready: [] } : await measure(size);
      const overlay = median(m.overlay);
      const backend = median(m.backend);
      const flameshot = peer ? median(await measurePeer(size)) : NaN;
      if (process.env.BENCH_DETAIL)
        console.log(`  page: data→decoded ${fmt(median(m.decode))}, decoded→ready ${fmt(median(m.ready))}; runs ${m.overlay.join(' ')}`);
      console.log(
        `${load.padEnd(6)} ${`${size[0]}x${size[1]}`.padEnd(10)} ${fmt(overlay)}        ${fmt(backend)}        ${fmt(
          overlay - backend,
        )}         ${fmt(median(m.release))}         ${fmt(median(m.grab))}          ${fmt(flameshot)}`,
      );
    }
  } finally {
    busy.forEach((p) => p.kill());
  }
}
console.log('goals: hotkey→overlay < 100 ms at 1920x1080 and < 250 ms at 3840x2160; release→editor < 250 ms at 1920x1080');
console.log('the back end share includes the wait for the hidden launcher to leave the screen (X reports its unmap)');
if (!peer) console.log('flameshot could not be installed: the peer column is empty');
