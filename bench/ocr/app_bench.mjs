// Text recognition in the real app, beside single-threaded tesseract on the same images in the
// same run: a 1920x1080 and a 3840x2160 screen full of terminal text are captured by the app and
// opened in its editor. Reported: editor shown -> first boxes visible, -> every tile read (the
// "Copy all text" that reads the rest), the longest the page's thread was held (gap of a 10 ms
// heartbeat), and tesseract's time on the same PNG.
// Usage: node bench/ocr/app_bench.mjs <vantorel binary>
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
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
if (!binary) throw new Error('usage: app_bench.mjs <vantorel binary>');
const out = mkdtempSync(join(tmpdir(), 'vantorel-ocr-bench-'));

function tesseractMs(png) {
  const start = process.hrtime.bigint();
  const r = spawnSync('tesseract', [png, join(out, 'tess'), '-l', 'eng'], {
    env: { ...process.env, OMP_THREAD_LIMIT: '1' },
    stdio: 'ignore',
  });
  if (r.status !== 0) return NaN;
  return Number(process.hrtime.bigint() - start) / 1e6;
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
    await openInEditor(app, path, screen.display);
    await waitInPage(app, 'first boxes', () => window.__ocrProbe.firstBoxAt !== null, 300000);
    await waitInPage(app, 'the first run over', () => document.querySelector('[data-ocr-progress]') === null, 300000);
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
        return { ...p, doneAt: performance.now(), heartbeat: undefined };
      })
    ).ok;
    const tess = [tesseractMs(png), tesseractMs(png), tesseractMs(png)].sort((a, b) => a - b)[1];
    return {
      size: `${width}x${height}`,
      firstBoxesMs: probe.firstBoxAt - probe.editorAt,
      // Copying starts once the first run is over; the rest is read then.
      allTilesMs: probe.firstBoxAt - probe.editorAt + (probe.doneAt - probe.copyStartedAt),
      maxMainThreadGapMs: probe.maxGap,
      tesseractMs: tess,
    };
  } finally {
    terminal?.stop();
    await app?.close();
    await screen.stop();
  }
}

const load = spawnSync('sh', ['-c', 'cat /proc/loadavg'], {
  encoding: 'utf8',
}).stdout.trim();
console.log(`load average: ${load}`);
console.log(
  'size        first boxes ms   all tiles ms   max thread gap ms   tesseract ms (1 thread)   all tiles / tesseract',
);
for (const [w, h] of [
  [1920, 1080],
  [3840, 2160],
]) {
  const r = await one(w, h);
  console.log(
    `${r.size.padEnd(11)} ${r.firstBoxesMs.toFixed(0).padStart(14)} ${r.allTilesMs.toFixed(0).padStart(14)} ${r.maxMainThreadGapMs
      .toFixed(0)
      .padStart(
        19,
      )} ${r.tesseractMs.toFixed(0).padStart(25)} ${(r.allTilesMs / r.tesseractMs).toFixed(2).padStart(23)}`,
  );
}
