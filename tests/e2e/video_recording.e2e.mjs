// Screen recording and the annotated export through the real app, and the recording played back
// in the web view (served over loopback HTTP, the way the web view accepts media).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createReadStream, mkdtempSync, rmSync, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runCases, startApp, startDisplay } from './harness.mjs';

const binary = process.argv[2];
const temp = mkdtempSync(join(tmpdir(), 'vantorel-e2e-recording-'));
const screen = await startDisplay();
const json = { 'Content-Type': 'application/json' };
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Serves one file with ranges and CORS, as a media element needs.
function serve(path) {
  const size = statSync(path).size;
  const server = createServer((req, res) => {
    const headers = { 'Access-Control-Allow-Origin': '*', 'Accept-Ranges': 'bytes', 'Content-Type': 'video/mp4' };
    const m = /bytes=(\d*)-(\d*)/.exec(req.headers.range ?? '');
    if (!m) {
      res.writeHead(200, { ...headers, 'Content-Length': size });
      createReadStream(path).pipe(res);
      return;
    }
    const start = m[1] ? Number(m[1]) : 0;
    const end = m[2] ? Math.min(Number(m[2]), size - 1) : size - 1;
    res.writeHead(206, { ...headers, 'Content-Length': end - start + 1, 'Content-Range': `bytes ${start}-${end}/${size}` });
    createReadStream(path, { start, end }).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

let app;
try {
  app = await startApp(binary, screen.display, { TMPDIR: temp });
  await app.open('app://localhost/index.html');
  const invoke = (command, args) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);

  const ok = await runCases([
    [
      'a recording made through the app is a finished MP4 that the web view plays',
      async () => {
        const region = { x: 0, y: 0, width: 330, height: 250 };
        await app.run(() => {
          window.__progress = [];
          window.__VANTOREL__.listen('video-recording-progress', (_e, _id, p) => window.__progress.push(p));
        });
        assert.deepEqual(await invoke('start_video_recording', { region, fps: 30, quality: 23, audioDeviceId: null }), {
          ok: null,
        });
        assert.deepEqual(await invoke('start_video_recording', { region, fps: 30, quality: 23 }), {
          err: 'Already recording',
        });
        // Five reports and frames in the last, however long a busy machine takes: the encoder's
        // libraries are loaded with the first recording, and the clock runs meanwhile.
        let progress = [];
        const flowing = () => progress.length >= 5 && progress[progress.length - 1].frame_count > 0;
        for (const end = Date.now() + 60000; !flowing() && Date.now() < end; await sleep(50)) {
          progress = (await app.run(() => window.__progress)).ok;
        }
        assert.ok(progress.length >= 5, JSON.stringify(progress));
        const last = progress[progress.length - 1];
        assert.equal(last.is_paused, false);
        assert.ok(last.frame_count > 0 && last.elapsed_ms > 0, JSON.stringify(last));
        const stopped = await invoke('stop_video_recording', {});
        assert.ok(stopped.ok, JSON.stringify(stopped));
        const { file_path: file, file_size: size, duration_ms: ms } = stopped.ok;
        assert.ok(file.startsWith(temp) && /recording_\d+\.mp4$/.test(file), file);
        assert.equal(size, statSync(file).size);
        assert.deepEqual(await invoke('stop_video_recording', {}), { err: 'Not recording' });

        // The web view plays H.264 only with GStreamer's bad and libav plug-ins installed.
        const playable = await app.run(() => document.createElement('video').canPlayType('video/mp4; codecs="avc1.640028"'));
        if (!playable.ok) {
          console.log('# skipped playback: this web view has no H.264 decoder (gstreamer1.0-plugins-bad, -libav)');
          return;
        }
        const server = await serve(file);
        try {
          const url = `http://127.0.0.1:${server.address().port}/recording.mp4`;
          const played = await app.run(async (src) => {
            const v = document.createElement('video');
            v.crossOrigin = 'anonymous';
            v.muted = true;
            v.preload = 'auto';
            const loaded = new Promise((resolve, reject) => {
              v.addEventListener('loadeddata', resolve, { once: true });
              v.addEventListener('error', () => reject(new Error(`media error ${v.error?.code}`)), { once: true });
            });
            v.src = src;
            await loaded;
            const seeked = new Promise((resolve) => v.addEventListener('seeked', resolve, { once: true }));
            v.currentTime = 1.0;
            await seeked;
            const c = document.createElement('canvas');
            c.width = v.videoWidth;
            c.height = v.videoHeight;
            c.getContext('2d').drawImage(v, 0, 0);
            c.getContext('2d').getImageData(0, 0, 1, 1);
            return { w: v.videoWidth, h: v.videoHeight, duration: v.duration };
          }, url);
          assert.ok(played.ok, JSON.stringify(played));
          assert.equal(played.ok.w, 320);
          assert.equal(played.ok.h, 240);
          assert.ok(Math.abs(played.ok.duration - ms / 1000) < 0.3, JSON.stringify({ played, ms }));
        } finally {
          server.close();
        }
      },
    ],
    [
      'microphones are listed, or the sound server says why not',
      async () => {
        const r = await invoke('get_audio_devices', {});
        if ('ok' in r) assert.ok(Array.isArray(r.ok));
        else assert.match(r.err, /^A backend-specific error has occurred: /);
      },
    ],
    [
      'the annotated export writes only where the app or the user chose',
      async () => {
        assert.match(
          (await invoke('start_annotated_encode', { outputPath: '/etc/x.mp4', width: 64, height: 64, fps: 30 })).err,
          /^The export may only be written to a file chosen in the save dialog: /,
        );
        const out = join(temp, 'annotated_e2e.mp4');
        assert.deepEqual(await invoke('start_annotated_encode', { outputPath: out, width: 70, height: 70, fps: 30 }), {
          ok: { width: 64, height: 64 },
        });
        const pushed = await app.run(async () => {
          const pixels = new Uint8Array(64 * 64 * 4).fill(200);
          for (let i = 0; i < 10; i++) {
            await window.__VANTOREL__.invoke('push_annotated_frame', pixels.buffer, {
              'Content-Type': 'application/octet-stream',
              'x-ts-ms': String((i * 1000) / 30),
            });
          }
          return window.__VANTOREL__.invoke('finish_annotated_encode', '{}', { 'Content-Type': 'application/json' });
        });
        assert.deepEqual(pushed, { ok: null });
        const probe = JSON.parse(
          execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_entries', 'stream=nb_read_frames', '-of', 'json', out]),
        );
        assert.equal(probe.streams[0].nb_read_frames, '10');
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  await screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
