// The recording as a person runs it, in the real app under Xvfb at 1920x1080: click on Record in
// the region picker's bar → first frame recorded; Stop after 10 s → the finished file's card; and
// the CPU of the whole app while recording 1080p30 beside the recorder's own threads in the same
// run. Median of ROUNDS, on an idle machine and with LOAD busy processes beside it.
// Usage: node bench/recording/app_recording.mjs BUILD_DIR [ROUNDS] [LOAD] [mic]
import { execFileSync, spawn } from 'node:child_process';
import { copyFileSync, existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';
import { chooseMicrophone, clickElement, screenCentre, startPulse, textOf, until, viewOf, xinput } from '../../tests/e2e/recording_support.mjs';

const build = process.argv[2] ?? 'build';
const rounds = Number(process.argv[3] ?? 10);
const load = Number(process.argv[4] ?? 0);
// With "mic" the recording takes the private test microphone's sound as well.
const mic = process.argv[5] === 'mic';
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
const perProcess = [];
const firstFrameLog = [];
let appLog = null;
// The first "First frame" line of the app's log stamped after `since` (the log's local time).
function firstFrameLogged(since) {
  try {
    for (const line of readFileSync(appLog, 'utf8').split('\n')) {
      const m = /^\[(\d{4}-\d\d-\d\d) (\d\d:\d\d:\d\d\.\d{3})\] \[INFO\] First frame /.exec(line);
      if (!m) continue;
      const at = new Date(`${m[1]}T${m[2]}`).getTime();
      if (at >= since) return at;
    }
  } catch {
    /* no log */
  }
  return null;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const pulse = await startPulse();
let app;
try {
  app = await startApp(binary, screen.display, { TMPDIR: temp, PULSE_SERVER: pulse.server });
  await app.open('app://localhost/index.html');
  appLog = join(app.home, 'data/com.vantorel.app/logs/app.log');
  const playable = (await app.run(() => document.createElement('video').canPlayType('video/mp4; codecs="avc1.640028"'))).ok;
  const ui = () => appProcesses(app.driver.pid).find((p) => p.name === 'vantorel');
  for (let round = 0; round < rounds; round++) {
    await until(async () => (await viewOf(app)) === 'compact', 'the launcher', 120000);
    // On a busy machine the launcher may still be settling into place: a click aimed at where the
    // button was lands on its neighbour. Aim only once the button has stayed put for a moment.
    let was = null;
    await until(async () => {
      const c = await screenCentre(app, 'button[aria-label="Screen Recorder"]');
      const still = c && was && c.x === was.x && c.y === was.y;
      was = c;
      if (!still) await sleep(300);
      return still;
    }, 'the launcher in place', 120000);
    await until(async () => {
      if ((await viewOf(app)) === 'compact') await clickElement(app, input, 'button[aria-label="Screen Recorder"]');
      return until(async () => (await viewOf(app)) === 'video-selection', 'the picker', 8000).catch(() => false);
    }, 'the picker');
    // A drag before the frozen screen takes the pointer is lost, and Record stays disabled until
    // the bar has a region and its microphone list: drag again until Record can be pressed.
    let at = null;
    for (let attempt = 0; attempt < 5 && !at; attempt++) {
      await input.drag({ x: 1919, y: 1079 }, { x: 0, y: 0 });
      at = await until(async () => {
        const c = await screenCentre(app, '[data-testid="recorder-record"]');
        return c && !c.disabled && c;
      }, 'a picked region', 10000).catch(() => null);
    }
    if (!at) throw new Error('Record never became enabled in the picker');
    if (mic) {
      await chooseMicrophone(app);
    }
    await app.run(() => {
      window.__firstFrameAt = null;
      window.__VANTOREL__.listen('video-recording-progress', (_e, _id, p) => {
        if (window.__firstFrameAt === null && p.frame_count > 0) window.__firstFrameAt = Date.now();
      });
    });
    const before = new Set(threads(ui().pid).keys());
    const clicked = Date.now();
    input.click(at.x, at.y);
    if (process.env.BENCH_APP_LOG) console.log(`  round ${round}: Record clicked at ${new Date(clicked).toISOString()}`);
    const first = await until(async () => (await app.run(() => window.__firstFrameAt)).ok, 'the first frame');
    firstFrame.push(first - clicked);
    // The recorder's own line for its first frame, where it logs one: free of the page's delay in
    // hearing the progress event.
    const logged = firstFrameLogged(clicked);
    if (logged !== null) firstFrameLog.push(logged - clicked);

    // CPU from the second to the tenth recorded second.
    const secondsNow = async () => {
      const m = /^(\d+):(\d+)\.(\d)$/.exec((await textOf(app, '[data-testid="recording-time"]')) ?? '');
      return m ? Number(m[1]) * 60 + Number(m[2]) + Number(m[3]) / 10 : -1;
    };
    await until(async () => (await secondsNow()) >= 2, 'two seconds');
    const pid = ui().pid;
    // Every process of the app at each reading, found afresh: a web process that starts inside
    // the span counts from nothing, and one that ends inside it counts up to its end, through the
    // UI process's reaped-children time (it is their parent).
    const sample = () => {
      const by = new Map();
      for (const p of appProcesses(app.driver.pid)) {
        try {
          by.set(p.pid, { name: p.pid === pid ? 'UI process' : p.name, cpu: cpuOf(`/proc/${p.pid}/stat`) });
        } catch {
          /* ended between the listing and the reading: its time is in the reaped children's */
        }
      }
      let reaped = 0;
      try {
        const f = readFileSync(`/proc/${pid}/stat`, 'utf8');
        const g = f.slice(f.lastIndexOf(')') + 2).split(' ');
        reaped = (Number(g[13]) + Number(g[14])) / TICKS;
      } catch {
        /* the app is gone: the round fails below */
      }
      let recorder = 0;
      for (const [tid, cpu] of threads(pid)) if (!before.has(tid)) recorder += cpu;
      return { by, reaped, recorder, at: performance.now() };
    };
    // The span is timed here, not by asking the page: a page polled through the driver would
    // spend the web process's CPU on the measurement itself.
    const s0 = sample();
    await sleep(8000);
    const s1 = sample();
    const span = (s1.at - s0.at) / 1000;
    const per = [];
    for (const [p, now] of s1.by) per.push({ name: now.name, cpu: (now.cpu - (s0.by.get(p)?.cpu ?? 0)) / span });
    // Those that ended: their last reading is in the reaped time, so what they had at the start comes off.
    let endedBefore = 0;
    for (const [p, then] of s0.by) if (!s1.by.has(p)) endedBefore += then.cpu;
    const ended = (s1.reaped - s0.reaped - endedBefore) / span;
    const total = per.reduce((sum, p) => sum + p.cpu, 0) + ended;
    const recorder = (s1.recorder - s0.recorder) / span;
    appCpu.push(total);
    recorderCpu.push(recorder);
    ratio.push(total / recorder);
    const kinds = {
      'UI process beside the recorder': 0,
      'web processes': 0,
      'network process': 0,
      'other processes': 0,
      'processes that ended in the span': ended,
    };
    for (const p of per) {
      if (p.name === 'UI process') kinds['UI process beside the recorder'] += p.cpu - recorder;
      else if (p.name.startsWith('WebKitWebProc')) kinds['web processes'] += p.cpu;
      else if (p.name.startsWith('WebKitNetwork')) kinds['network process'] += p.cpu;
      else kinds['other processes'] += p.cpu;
    }
    perProcess.push(kinds);
    await until(async () => (await secondsNow()) >= 10, 'ten seconds', 120000);

    const stopAt = await until(async () => {
      const c = await screenCentre(app, '[data-testid="recorder-stop"]');
      return c && !c.disabled && c;
    }, 'Stop');
    const stopped = Date.now();
    if (process.env.BENCH_APP_LOG) console.log(`  round ${round}: Stop clicked at ${new Date(stopped).toISOString()}`);
    input.click(stopAt.x, stopAt.y);
    const shown = await until(() => (probe('media-notification') ? Date.now() : null), 'the card', 30000).catch(() => null);
    card.push(shown === null ? NaN : shown - stopped);
    // The recording opens in the editor where the web view can decode H.264 (passing through the
    // launcher while its first frame loads); the way back is the card's "Delete" event. A
    // recording that could not be opened leaves the launcher as it is.
    if (playable) await until(async () => (await viewOf(app)) === 'editor', 'the recording in the editor', 30000).catch(() => null);
    if ((await viewOf(app)) === 'editor')
      await app.run(() =>
        window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'delete-screenshot-editor', payload: null }), {
          'Content-Type': 'application/json',
        }),
      );
    await until(async () => (await viewOf(app)) === 'compact', 'the launcher after the recording', 120000);
    for (const n of readdirSync(temp)) if (n.startsWith('recording_')) rmSync(join(temp, n), { force: true });
  }
} finally {
  // BENCH_APP_LOG=FILE keeps the app's log, whose timestamps split the figures into their steps.
  if (app && process.env.BENCH_APP_LOG)
    try {
      copyFileSync(join(app.home, 'data/com.vantorel.app/logs/app.log'), process.env.BENCH_APP_LOG);
    } catch (e) {
      console.error(`no app log: ${e.message}`);
    }
  await app?.close();
  pulse.stop();
  await screen.stop();
  busy.forEach((b) => b.kill());
  rmSync(temp, { recursive: true, force: true });
}
const f = (x, d = 0) => (Number.isFinite(x) ? x.toFixed(d) : 'n/a');
console.log(`app recording, ${rounds} rounds, ${load} busy processes beside it, ${mic ? 'with' : 'without'} the microphone (median)`);
console.log(`  click on Record -> first frame recorded   ${f(median(firstFrame))} ms (as the page hears it; progress ticks every 100 ms)`);
if (firstFrameLog.length)
  console.log(`  click on Record -> first frame recorded   ${f(median(firstFrameLog))} ms (the recorder's own log line, ${firstFrameLog.length} rounds)`);
console.log(`  Stop after 10 s 1080p -> card shown         ${f(median(card))} ms`);
console.log(`  rounds: first frame ${firstFrame.join(' ')}; logged ${firstFrameLog.join(' ')}; card ${card.join(' ')} ms`);
console.log(
  `  CPU while recording 1080p30: whole app ${f(median(appCpu), 3)} s/s, recorder threads ${f(median(recorderCpu), 3)} s/s, ratio ${f(median(ratio), 3)}`,
);
// Where the rest goes.
console.log(
  `  beside the recorder: ${Object.keys(perProcess[0] ?? {})
    .map((k) => `${k} ${f(median(perProcess.map((r) => r[k])), 3)}`)
    .join(', ')} s/s`,
);
if (!existsSync(shapeProbe)) console.log('  (x11_shape_probe missing: build the tests)');
