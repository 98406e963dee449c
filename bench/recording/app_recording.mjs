// The recording as a person runs it, in the real app under Xvfb at 1920x1080: click on Record in
// the region picker's bar → first frame recorded; Stop after 10 s → the finished file's card; and
// the CPU of the whole app while recording 1080p30 beside the recorder's own threads in the same
// run. Median of ROUNDS, on an idle machine and with LOAD busy processes beside it.
// Usage: node bench/recording/app_recording.mjs BUILD_DIR [ROUNDS] [LOAD]
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';
import { clickElement, textOf, until, viewOf, xinput } from '../../tests/e2e/recording_support.mjs';

const build = process.argv[2] ?? 'build';
const rounds = Number(process.argv[3] ?? 10);
const load = Number(process.argv[4] ?? 0);
const binary = join(build, 'vantorel');
const shapeProbe = join(build, 'tests/e2e/x11_shape_probe');
const TICKS = 100; // clock ticks per second of /proc/*/stat on Linux

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// CPU seconds of every process of the app (UI and web processes), by pid, and of each UI thread.
function appProcesses(driverPid) {
  const out = [];
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, 'utf8');
      const close = stat.lastIndexOf(')');
      const name = stat.slice(stat.indexOf('(') + 1, close);
      const f = stat.slice(close + 2).split(' ');
      if (Number(f[2]) === driverPid && name !== 'WebKitWebDriver') out.push({ pid: Number(entry), name });
    } catch {
      /* gone */
    }
  }
  return out;
}
const cpuOf = (path) => {
  const stat = readFileSync(path, 'utf8');
  const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  return (Number(f[11]) + Number(f[12])) / TICKS;
};
function threads(pid) {
  const out = new Map();
  for (const tid of readdirSync(`/proc/${pid}/task`)) {
    try {
      out.set(tid, cpuOf(`/proc/${pid}/task/${tid}/stat`));
    } catch {
      /* ended */
    }
  }
  return out;
}

const busy = [];
for (let i = 0; i < load; i++) busy.push(spawn(process.execPath, ['-e', 'for(;;){}'], { stdio: 'ignore' }));
const screen = await startDisplay({ width: 1920, height: 1080 });
const temp = mkdtempSync(join(tmpdir(), 'vantorel-bench-rec-'));
const input = xinput(screen.display);
const probe = (title) =>
  JSON.parse(execFileSync(shapeProbe, [title], { env: { ...process.env, DISPLAY: screen.display }, encoding: 'utf8' }));
const firstFrame = [];
const card = [];
const ratio = [];
const appCpu = [];
const recorderCpu = [];
let app;
try {
  app = await startApp(binary, screen.display, { TMPDIR: temp });
  await app.open('app://localhost/index.html');
  const ui = () => appProcesses(app.driver.pid).find((p) => p.name === 'vantorel');
  for (let round = 0; round < rounds; round++) {
    await until(async () => (await viewOf(app)) === 'compact', 'the launcher', 120000);
    // On a busy machine the launcher may still be settling into place when the first click lands.
    await until(async () => {
      if ((await viewOf(app)) === 'compact') await clickElement(app, input, 'button[aria-label="Screen Recorder"]');
      return until(async () => (await viewOf(app)) === 'video-selection', 'the picker', 8000).catch(() => false);
    }, 'the picker');
    await input.drag({ x: 1919, y: 1079 }, { x: 0, y: 0 });
    await app.run(() => {
      window.__firstFrameAt = null;
      window.__VANTOREL__.listen('video-recording-progress', (_e, _id, p) => {
        if (window.__firstFrameAt === null && p.frame_count > 0) window.__firstFrameAt = Date.now();
      });
    });
    const before = new Set(threads(ui().pid).keys());
    const at = await until(async () => {
      const r = (
        await app.run(() => {
          const b = document.querySelector('[data-testid="recorder-record"]')?.getBoundingClientRect();
          return b && b.width > 0 ? { x: window.screenX + b.left + b.width / 2, y: window.screenY + b.top + b.height / 2 } : null;
        })
      ).ok;
      return r;
    }, 'Record');
    const clicked = Date.now();
    input.click(at.x, at.y);
    const first = await until(async () => (await app.run(() => window.__firstFrameAt)).ok, 'the first frame');
    firstFrame.push(first - clicked);

    // CPU from the second to the tenth recorded second.
    const secondsNow = async () => {
      const m = /^(\d+):(\d+)\.(\d)$/.exec((await textOf(app, '[data-testid="recording-time"]')) ?? '');
      return m ? Number(m[1]) * 60 + Number(m[2]) + Number(m[3]) / 10 : -1;
    };
    await until(async () => (await secondsNow()) >= 2, 'two seconds');
    const procs = appProcesses(app.driver.pid);
    const pid = ui().pid;
    const sample = () => {
      const total = procs.reduce((sum, p) => {
        try {
          return sum + cpuOf(`/proc/${p.pid}/stat`);
        } catch {
          return sum;
        }
      }, 0);
      let recorder = 0;
      for (const [tid, cpu] of threads(pid)) if (!before.has(tid)) recorder += cpu;
      return { total, recorder, s: 0 };
    };
    const s0 = sample();
    const t0 = await secondsNow();
    await until(async () => (await secondsNow()) >= 10, 'ten seconds', 120000);
    const s1 = sample();
    const span = (await secondsNow()) - t0;
    const total = (s1.total - s0.total) / span;
    const recorder = (s1.recorder - s0.recorder) / span;
    appCpu.push(total);
    recorderCpu.push(recorder);
    ratio.push(total / recorder);

    const stopAt = await until(async () => {
      const r = (
        await app.run(() => {
          const b = document.querySelector('[data-testid="recorder-stop"]')?.getBoundingClientRect();
          return b && b.width > 0 ? { x: window.screenX + b.left + b.width / 2, y: window.screenY + b.top + b.height / 2 } : null;
        })
      ).ok;
      return r;
    }, 'Stop');
    const stopped = Date.now();
    input.click(stopAt.x, stopAt.y);
    const shown = await until(() => (probe('media-notification') ? Date.now() : null), 'the card', 30000).catch(() => null);
    card.push(shown === null ? NaN : shown - stopped);
    await until(async () => (await viewOf(app)) === 'compact', 'the launcher after the recording', 120000);
    for (const n of readdirSync(temp)) if (n.startsWith('recording_')) rmSync(join(temp, n), { force: true });
  }
} finally {
  await app?.close();
  await screen.stop();
  busy.forEach((b) => b.kill());
  rmSync(temp, { recursive: true, force: true });
}
const f = (x, d = 0) => (Number.isFinite(x) ? x.toFixed(d) : 'n/a');
console.log(`app recording, ${rounds} rounds, ${load} busy processes beside it (median)`);
console.log(`  click on Record -> first frame recorded   ${f(median(firstFrame))} ms (progress ticks every 100 ms)`);
console.log(`  Stop after 10 s 1080p -> card shown         ${f(median(card))} ms`);
console.log(
  `  CPU while recording 1080p30: whole app ${f(median(appCpu), 3)} s/s, recorder threads ${f(median(recorderCpu), 3)} s/s, ratio ${f(median(ratio), 3)}`,
);
if (!existsSync(shapeProbe)) console.log('  (x11_shape_probe missing: build the tests)');
