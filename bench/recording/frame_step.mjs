// Stepping through a recording in the annotator as a person does it, in the real app under Xvfb:
// a 1920x1080 30 fps recording (key frames every 2 s, as the recorder writes them) is opened for
// annotation, and the arrow key is pressed through XTest until the screen, read back from the X
// server, shows that frame. Each frame carries its number in three black or white blocks in its
// corner; the probe waits for the lowest bit, the other two are then read to check the frame is
// the exact one. Rows: a step after a pause of PAUSE ms (the first press after looking), and steps
// 150 ms apart (a key tapped quickly). Beside them, as a yardstick in the same run: ffmpeg's exact
// seek and decode of one frame of the same file. Median of RUNS, idle and with a busy loop on
// every processor.
// Usage: node bench/recording/frame_step.mjs BUILD_DIR [RUNS] [PAUSE_MS]
import { execFileSync, spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { cpus, tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';

const build = resolve(process.argv[2] ?? 'build');
const runs = Number(process.argv[3] ?? 10);
const pause = Number(process.argv[4] ?? 1000);
const probe = join(build, 'bench/capture/bench_overlay_probe');
const binary = join(build, 'vantorel');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};
const fmt = (v) => (Number.isFinite(v) ? v.toFixed(1).padStart(7) : '    n/a');
const FPS = 30;
const SECONDS = 20;
const BLOCK = 360;

function makeRecording(dir) {
  // Named and placed as the recorder names its files, so the app serves it as its own recording.
  const file = join(dir, 'recording_1.mp4');
  const bit = (k) => `nullsrc=s=${BLOCK}x${BLOCK}:r=${FPS}:d=${SECONDS},format=gray,geq=lum='255*mod(floor(N/${2 ** k}),2)'`;
  const graph =
    `testsrc2=s=1920x1080:r=${FPS}:d=${SECONDS}[bg];${bit(0)}[b0];${bit(1)}[b1];${bit(2)}[b2];` +
    `[bg][b0]overlay=0:0[v0];[v0][b1]overlay=${BLOCK}:0[v1];[v1][b2]overlay=${2 * BLOCK}:0,format=yuv420p[v]`;
  execFileSync('ffmpeg', [
    '-loglevel', 'error', '-y', '-filter_complex', graph, '-map', '[v]',
    '-c:v', 'libx264', '-preset', 'veryfast', '-g', String(FPS * 2), '-b:v', '8M',
    '-colorspace', 'bt709', '-color_primaries', 'bt709', '-color_trc', 'bt709', '-color_range', 'tv',
    '-movflags', '+faststart', file,
  ]);
  return file;
}

/** ffmpeg's exact seek and decode of frame `n`, in ms. */
function ffmpegFrame(file, n) {
  const t0 = performance.now();
  execFileSync('ffmpeg', ['-loglevel', 'error', '-ss', String(n / FPS), '-i', file, '-frames:v', '1', '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], {
    maxBuffer: 64 * 1024 * 1024,
  });
  return performance.now() - t0;
}

async function measure(file, dir) {
  const screen = await startDisplay({ width: 1920, height: 1080 });
  const env = { ...process.env, DISPLAY: screen.display };
  const app = await startApp(binary, screen.display, { TMPDIR: dir });
  const out = { paused: [], quick: [], wrong: 0, timeouts: 0, how: [] };
  try {
    await app.open('app://localhost/index.html');
    const page = (fn, ...args) => app.run(fn, ...args).then((r) => r.ok);
    await page(async () => {
      for (let i = 0; i < 400 && document.documentElement.dataset.view !== 'compact'; i++) await new Promise((r) => setTimeout(r, 25));
    });
    await page(
      (path, ms) =>
        window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'open-screenshot-in-editor', payload: { path, durationMs: ms } }), {
          'Content-Type': 'application/json',
        }),
      file,
      SECONDS * 1000,
    );
    // The timeline knows the length, and the canvas stands where it will stay.
    const where = await page(async (block) => {
      for (let i = 0; i < 1200; i++) {
        const label = [...document.querySelectorAll('span')].map((s) => s.textContent).find((t) => / \/ /.test(t ?? ''));
        const host = document.querySelector('[data-testid="screenshot-canvas"]');
        if (label && !/ \/ 0:00$/.test(label) && host) break;
        await new Promise((r) => setTimeout(r, 50));
      }
      await new Promise((r) => setTimeout(r, 1500));
      const host = document.querySelector('[data-testid="screenshot-canvas"]');
      const b = host.getBoundingClientRect();
      const s = b.width / Number(host.dataset.imageWidth);
      const at = (k) => [Math.round(window.screenX + b.left + (k + 0.5) * block * s), Math.round(window.screenY + b.top + block * 0.5 * s)];
      return [at(0), at(1), at(2)];
    }, BLOCK);
    const colour = (n, k) => (Math.floor(n / 2 ** k) % 2 ? ['255', '255', '255'] : ['0', '0', '0']);
    const shows = (n, k, keys = 'none', limit = 200) =>
      spawnSync(probe, [keys, String(where[k][0]), String(where[k][1]), ...colour(n, k), String(limit)], { env, encoding: 'utf8' });
    const exact = (n) => [1, 2].every((k) => shows(n, k).status === 0);
    // Frame 0 must show before anything is timed; it also proves the probe points.
    if (shows(0, 0, 'none', 20000).status !== 0 || !exact(0)) {
      if (process.env.BENCH_SHOT)
        spawnSync('ffmpeg', ['-loglevel', 'error', '-y', '-f', 'x11grab', '-video_size', '1920x1080', '-i', screen.display, '-frames:v', '1', process.env.BENCH_SHOT], { env });
      throw new Error(`frame 0 not seen at ${JSON.stringify(where)}`);
    }
    let n = 0;
    const step = (key) => {
      const next = n + (key === 'Right' ? 1 : -1);
      const r = shows(next, 0, key, 10000);
      if (r.status !== 0) {
        out.timeouts++;
        // Wait for it anyway, so the next step starts from a known frame.
        shows(next, 0, 'none', 30000);
      }
      n = next;
      for (let i = 0; i < 100 && !exact(n); i++) spawnSync('sleep', ['0.02']);
      return { ms: Number(r.stdout.trim()), exact: exact(n) };
    };
    // How each shown frame came (read ahead, the nearest meanwhile, or the element's seek landing)
    // and when it was drawn and painted, in ms after the page heard the key.
    const marks = () =>
      page(() => {
        const all = performance.getEntriesByType('mark');
        const keyMark = all.find((m) => m.name === 'bench:key');
        const key = keyMark?.startTime ?? 0;
        performance.clearMarks();
        return all
          .filter((m) => m.name.startsWith('annotator:frame-'))
          .map((m) => `${m.name.slice(16)}+${Math.round(m.startTime - key)}`)
          .join(',');
      });
    await page(() =>
      window.addEventListener('keydown', () => performance.mark('bench:key'), true),
    );
    const how = out.how;
    for (let run = 0; run <= runs; run++) {
      await sleep(pause);
      await marks();
      const s = step(run % 4 === 3 ? 'Left' : 'Right');
      if (run === 0) continue; // warm-up
      if (!s.exact) out.wrong++;
      out.paused.push(s.ms);
      how.push(await marks());
    }
    for (let run = 0; run < runs; run++) {
      await sleep(150);
      const s = step('Right');
      if (!s.exact) out.wrong++;
      out.quick.push(s.ms);
    }
  } finally {
    await app.close().catch(() => {});
    await screen.stop();
  }
  return out;
}

function hogs(count) {
  return Array.from({ length: count }, () => spawn(process.execPath, ['-e', 'for(;;){}'], { stdio: 'ignore' }));
}

const dir = mkdtempSync(join(tmpdir(), 'vantorel-frame-step-'));
try {
  const file = makeRecording(dir);
  console.log(`== arrow key → the annotator shows that frame, 1920x1080 30 fps (median of ${runs}; ms) ==`);
  console.log('load    after a pause  tapped 150 ms apart  not exact  timeouts   ffmpeg seek+decode of one frame');
  for (const load of (process.env.BENCH_LOADS ?? 'idle,loaded').split(',')) {
    const busy = load === 'loaded' ? hogs(cpus().length) : [];
    try {
      const m = await measure(file, dir);
      const peer = Array.from({ length: runs }, (_, i) => ffmpegFrame(file, 45 + i * 7));
      console.log(
        `${load.padEnd(6)}  ${fmt(median(m.paused))}        ${fmt(median(m.quick))}              ${String(m.wrong).padStart(3)}      ${String(m.timeouts).padStart(3)}      ${fmt(median(peer))}`,
      );
      if (process.env.BENCH_DETAIL) console.log(`  after a pause: ${m.paused.join(' ')} (${m.how.join(' ')})\n  tapped: ${m.quick.join(' ')}`);
    } finally {
      busy.forEach((p) => p.kill());
    }
  }
} finally {
  rmSync(dir, { recursive: true, force: true });
}
