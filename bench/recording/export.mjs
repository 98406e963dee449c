// Annotated export throughput from a real page of the app: 1920x1080 frames drawn on a canvas,
// read back and pushed with push_annotated_frame, then finished into an MP4 (checked with ffprobe).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startApp, startDisplay } from '../../tests/e2e/harness.mjs';

const [binary] = process.argv.slice(2);
const temp = mkdtempSync(join(tmpdir(), 'vantorel-export-bench-'));
const out = join(temp, 'annotated_bench.mp4');
const screen = await startDisplay();
let app;
try {
  app = await startApp(binary, screen.display, { TMPDIR: temp });
  await app.open('app://localhost/index.html');
  const r = await app.run(async (outputPath) => {
    const api = window.__VANTOREL__;
    const json = { 'Content-Type': 'application/json' };
    const call = (name, args) => api.invoke(name, JSON.stringify(args), json);
    const size = await call('start_annotated_encode', { outputPath, width: 1920, height: 1080, fps: 30, audio: null });
    const canvas = document.createElement('canvas');
    canvas.width = size.width;
    canvas.height = size.height;
    const ctx = canvas.getContext('2d', { willReadFrequently: true });
    const frames = 90;
    const t0 = performance.now();
    let pushMs = 0;
    for (let i = 0; i < frames; i++) {
      ctx.fillStyle = '#2d3340';
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.fillStyle = '#e0a030';
      ctx.fillRect((i * 17) % 1500, 300, 400, 300);
      ctx.strokeStyle = '#ff2050';
      ctx.lineWidth = 6;
      ctx.strokeRect(200 + i * 3, 200, 500, 260);
      const pixels = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
      const p0 = performance.now();
      await api.invoke('push_annotated_frame', pixels.buffer, {
        'Content-Type': 'application/octet-stream',
        'x-ts-ms': String((i * 1000) / 30),
      });
      pushMs += performance.now() - p0;
    }
    const loopMs = performance.now() - t0;
    await call('finish_annotated_encode', {});
    return { frames, loopMs, pushMs, finishMs: performance.now() - t0 - loopMs, w: size.width, h: size.height };
  }, out);
  if (r.err) throw new Error(r.err);
  const { frames, loopMs, pushMs, finishMs, w, h } = r.ok;
  const probe = JSON.parse(
    execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries', 'stream=nb_read_frames', '-of', 'json', out]).toString(),
  );
  console.log(
    `annotated export ${w}x${h}: ${(frames / (loopMs / 1000)).toFixed(1)} frames/s drawn, read and pushed from the page ` +
      `(pushes alone ${(frames / (pushMs / 1000)).toFixed(1)} frames/s); finish ${finishMs.toFixed(0)} ms; ` +
      `${probe.streams[0].nb_read_frames} of ${frames} frames in the file`,
  );
} finally {
  await app?.close();
  screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
