// Text recognition in the real app, beside single-threaded tesseract on the same images in the
// same run: a 1920x1080 and a 3840x2160 screen full of terminal text are captured by the app and
// opened in its editor, first on an idle machine and then with one busy loop per processor.
// Reported: editor shown -> first boxes visible, -> every tile read (the "Copy all text" that
// reads the rest), the back end's share of that (its calls as the page records them), how long
// the page's thread was held while it read (the longest gap of a 10 ms timer: at any time, and
// away from the back end's calls, when only the page's own work can hold it; between display
// frames with --frames, whose asking for every frame costs the page time of its own; the longest
// "longtask" where the page reports them), and tesseract's time on the same PNG under the same
// load. On a shared machine run it at a raised priority (nice -n -10).
// Usage: node bench/ocr/app_bench.mjs <vantorel binary> [WxH] [--idle-only] [--frames] [--verbose]
import { spawn, spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { cpus, loadavg, tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';
import {
  PARAGRAPH,
  captureScreen,
  copyAllText,
  openInEditor,
  showTerminal,
  waitInPage,
  writeScreenshotProject,
} from '../../tests/e2e/ocrScreen.mjs';

const binary = process.argv[2];
if (!binary) throw new Error('usage: app_bench.mjs <vantorel binary> [WxH] [--idle-only] [--frames] [--verbose]');
const idleOnly = process.argv.includes('--idle-only');
const verbose = process.argv.includes('--verbose');
const frames = process.argv.includes('--frames');
const out = mkdtempSync(join(tmpdir(), 'vantorel-ocr-bench-'));
const only = process.argv.find((a) => /^\d+x\d+$/.test(a));
const SIZES = only
  ? [only.split('x').map(Number)]
  : [
      [1920, 1080],
      [3840, 2160],
    ];

function tesseractMs(png) {
  const start = process.hrtime.bigint();
  const r = spawnSync('tesseract', [png, join(out, 'tess'), '-l', 'eng'], {
    env: { ...process.env, OMP_THREAD_LIMIT: '1' },
    stdio: 'ignore',
  });
  if (r.status !== 0) return NaN;
  return Number(process.hrtime.bigint() - start) / 1e6;
}

/** The longest held stretch of each kind that overlaps [from, to] of the page's clock. */
function longest(stalls, kind, from, to) {
  let max = 0;
  for (const s of stalls) if (s.kind === kind && s.start + s.length > from && s.start < to) max = Math.max(max, s.length);
  return max;
}

async function one(width, height) {
  const screen = await startDisplay({ width, height });
  const columns = Math.floor(width / 9);
  const rows = Math.floor(height / 19);
  const lines = Array.from({ length: rows - 1 }, (_, i) => {
    const text = PARAGRAPH.join(' ');
    const start = (i * 37) % text.length;
    return (text + ' ' + text).slice(start, start + columns - 2);
  });
  let app;
  let terminal;
  try {
    terminal = await showTerminal(screen.display, lines, { columns, rows });
    app = await startApp(binary, screen.display);
    await app.open('app://localhost/index.html');
    await waitInPage(app, 'the launcher', () => document.documentElement.dataset.view === 'compact');
    let shot;
    for (const end = Date.now() + 30000; ;) {
      shot = await captureScreen(app);
      if (shot.data.length > width * height * 0.05 || Date.now() > end) break;
    }
    const png = join(out, `screen-${width}x${height}.png`);
    writeFileSync(png, Buffer.from(shot.data, 'base64'));
    const path = await writeScreenshotProject(shot.data, shot.width, shot.height);
    await openInEditor(app, path, screen.display, { frames });
    await waitInPage(app, 'first boxes', () => window.__ocrProbe.firstBoxAt !== null, 300000);
    await waitInPage(app, 'the first run over', () => document.querySelector('[data-ocr-progress]') === null, 300000);
    const firstRunOver = (await app.run(() => performance.now())).ok;
    await copyAllText(app);
    await waitInPage(
      app,
      'every tile read',
      () => document.querySelector('[data-ocr-toast]')?.textContent === 'Copied text',
      600000,
    );
    const probe = (
      await app.run(() => {
        const p = window.__ocrProbe;
        clearInterval(p.heartbeat);
        p.stopped = true;
        // The back end's calls, as the page's text recognition records them.
        const calls = performance
          .getEntriesByName('ocr-call')
          .map((e) => ({ start: e.startTime, end: e.startTime + e.duration }));
        return { ...p, calls, doneAt: performance.now(), heartbeat: undefined };
      })
    ).ok;
    const tess = [tesseractMs(png), tesseractMs(png), tesseractMs(png)].sort((a, b) => a - b)[1];
    // Recognition's own stretches: from the progress card to the end of the first run, and from
    // "Copy all text" to the copy. The editor's opening before them is not recognition's.
    const spans = [
      [probe.readingAt ?? probe.editorAt, firstRunOver],
      [probe.copyStartedAt, probe.doneAt],
    ];
    const held = (kind, stalls = probe.stalls) => Math.max(...spans.map(([a, b]) => longest(stalls, kind, a, b)));
    // While a call is out the page runs none of recognition's code: a stretch held then is the
    // machine's, not the page's. Those that touch no call are the page's own work between calls.
    const betweenCalls = probe.stalls.filter((st) => !probe.calls.some((c) => st.start < c.end && st.start + st.length > c.start));
    const longTask =
      probe.longTasks === null
        ? null
        : Math.max(
            0,
            ...probe.longTasks
              .filter((t) => spans.some(([a, b]) => t.start + t.length > a && t.start < b))
              .map((t) => t.length),
          );
    if (verbose) {
      const t0 = probe.editorAt;
      const rel = (t) => (t - t0).toFixed(0);
      console.log(
        `  ${width}x${height}: editor ${rel(probe.editorAt)}, reading ${rel(probe.readingAt)}, first boxes ${rel(probe.firstBoxAt)}, run over ${rel(firstRunOver)}, copy ${rel(probe.copyStartedAt)}..${rel(probe.doneAt)}`,
      );
      console.log(`  progress: ${probe.progress.map((p) => `${p.percent}%@${rel(p.at)}`).join(' ')}`);
      console.log(`  back-end calls: ${probe.calls.map((c) => `${rel(c.start)}-${rel(c.end)}`).join(' ')}`);
      console.log(
        `  stalls over 30 ms: ${probe.stalls
          .filter((s) => s.start + s.length > t0)
          .map((s) => `${s.kind}@${rel(s.start)}+${s.length.toFixed(0)}`)
          .join(' ')}`,
      );
    }
    return {
      size: `${width}x${height}`,
      firstBoxesMs: probe.firstBoxAt - probe.editorAt,
      // Copying starts once the first run is over; the rest is read then.
      allTilesMs: firstRunOver - probe.editorAt + (probe.doneAt - probe.copyStartedAt),
      timerGapMs: held('timer'),
      betweenCallsGapMs: held('timer', betweenCalls),
      backEndMs: probe.calls.reduce((sum, c) => sum + (c.end - c.start), 0),
      calls: probe.calls.length,
      frameGapMs: held('frame'),
      longTaskMs: longTask,
      openingGapMs: longest(probe.stalls, 'timer', probe.editorAt - 5000, probe.readingAt ?? probe.editorAt),
      tesseractMs: tess,
    };
  } finally {
    terminal?.stop();
    await app?.close();
    await screen.stop();
  }
}

const load = () =>
  loadavg()
    .map((l) => l.toFixed(2))
    .join(' ');

async function phase(label) {
  console.log(`${label}: load average ${load()}`);
  console.log(
    'size        first boxes ms  all tiles ms  back end ms (calls)  held while reading ms: any/between calls/frame/longtask  editor opening held ms  tesseract ms (1 thread)  all tiles / tesseract',
  );
  for (const [w, h] of SIZES) {
    const r = await one(w, h);
    const longTask = r.longTaskMs === null ? 'n/a' : r.longTaskMs.toFixed(0);
    const held = `${r.timerGapMs.toFixed(0)}/${r.betweenCallsGapMs.toFixed(0)}/${r.frameGapMs.toFixed(0)}/${longTask}`;
    console.log(
      [
        r.size.padEnd(11),
        r.firstBoxesMs.toFixed(0).padStart(14),
        r.allTilesMs.toFixed(0).padStart(13),
        `${r.backEndMs.toFixed(0)} (${r.calls})`.padStart(20),
        held.padStart(55),
        r.openingGapMs.toFixed(0).padStart(23),
        r.tesseractMs.toFixed(0).padStart(24),
        (r.allTilesMs / r.tesseractMs).toFixed(2).padStart(22),
      ].join(' '),
    );
  }
}

console.log('goals: first boxes under 1000 ms at 1920x1080; all tiles of 3840x2160 under 1 x tesseract; held under 50 ms');
await phase('idle');
if (!idleOnly) {
  const burners = cpus().map(() => spawn('sh', ['-c', 'while :; do :; done'], { stdio: 'ignore' }));
  try {
    await phase(`under load (one busy loop per processor, ${burners.length})`);
  } finally {
    burners.forEach((b) => b.kill());
  }
}
