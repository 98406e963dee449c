// Recordings keep every second of sound and picture. The test microphone's tone and the colour of
// the desktop behind the recorded region switch together at known moments; the produced files must
// show each switch at the same time in both tracks, and hold exactly as long as was recorded. A GIF
// exported with annotations keeps every frame and its time, the annotation only where it is timed.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runCases, startApp, startBackdrop, startDisplay } from './harness.mjs';
import { levelBetween, loudness, pictureColours, pictureEdges, soundEdges, soundSamples, trackTimes } from './media_probe.mjs';
import { appState, startPulse, until } from './recording_support.mjs';

const binary = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const json = { 'Content-Type': 'application/json' };
// A sine of amplitude 0.5 has this root mean square.
const TONE_RMS = 0.5 / Math.SQRT2;

const screen = await startDisplay({ width: 1280, height: 720 });
const pulse = await startPulse();
const temp = mkdtempSync(join(tmpdir(), 'vantorel-e2e-sync-'));
// A running X client paints the desktop and answers once the server has the change, so when the
// picture changed is known to within one round trip (a command started per change, as xsetroot
// is, changes it somewhere in a run that takes up to 0.2 s on a loaded machine).
const backdrop = await startBackdrop(screen.display);
let app;
try {
  app = await startApp(binary, screen.display, { PULSE_SERVER: pulse.server, TMPDIR: temp });
  await app.open('app://localhost/index.html');
  const invoke = (command, args) => app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);

  /**
   * Turns the desktop red and the tone off (or blue and on) and tells how much later the sound
   * switched than the picture: the picture changes between the request and the backdrop's
   * answer, the tone the moment its player gets the signal.
   */
  const toggle = async (on) => {
    const t0 = performance.now();
    await backdrop.solid(on ? '0000ff' : 'ff0000');
    const t1 = performance.now();
    pulse.setTone(on);
    const t2 = performance.now();
    // When between the request and the answer the picture changed is not known: half of it either way.
    return { delay: (t2 - (t0 + t1) / 2) / 1000, unsure: (t1 - t0) / 2000 };
  };

  const ok = await runCases(
    [
      [
        'a screen recording keeps its sound under its pictures, and both run the whole length',
        async () => {
          await toggle(true);
          const region = { x: 960, y: 480, width: 320, height: 240 };
          await app.run(() => {
            window.__progress = [];
            window.__VANTOREL__.listen('video-recording-progress', (_e, _id, p) => window.__progress.push(p));
          });
          assert.deepEqual(await invoke('start_video_recording', { region, fps: 60, quality: 23, audioDeviceId: 'Test Microphone' }), { ok: null });
          await until(async () => (await app.run(() => window.__progress.at(-1)?.frame_count ?? 0)).ok > 0, 'the first frames');
          // The switches come at irregular times, so no edge can be matched to the wrong one.
          const delays = [];
          for (const [wait, on] of [
            [1300, false],
            [900, true],
            [1100, false],
            [700, true],
          ]) {
            await sleep(wait);
            delays.push(await toggle(on));
          }
          await sleep(600);
          const stopped = await invoke('stop_video_recording', {});
          assert.ok(stopped.ok, JSON.stringify(stopped));
          const file = stopped.ok.file_path;
          assert.equal(stopped.ok.audio_error ?? null, null);

          const tracks = trackTimes(file);
          const sound = soundSamples(file);
          const soundSeconds = sound.samples.length / sound.rate;
          const pictures = pictureColours(file, 160, 120);
          const seenEdges = pictureEdges(pictures, ([r, , b]) => b > 128 && r < 128);
          const heardEdges = soundEdges(loudness(sound));
          const report = JSON.stringify({ tracks, soundSeconds, seenEdges, heardEdges, delays, ms: stopped.ok.duration_ms });
          assert.equal(seenEdges.length, 4, report);
          // The sound begins when the microphone has opened, after silence; each switch is the
          // heard edge of the same kind nearest to the seen one.
          const offsets = seenEdges.map((seen, i) => {
            const near = heardEdges
              .filter((h) => h.on === seen.on)
              .reduce((best, h) => (!best || Math.abs(h.t - seen.t) < Math.abs(best.t - seen.t) ? h : best), null);
            assert.ok(near && Math.abs(near.t - seen.t) < 0.3, report);
            return near.t - seen.t - delays[i].delay;
          });
          const unsure = Math.max(...delays.map((d) => d.unsure));
          const mean = offsets.reduce((a, b) => a + b, 0) / offsets.length;
          console.log(`# sound against picture: ${offsets.map((o) => (o * 1000).toFixed(0)).join(', ')} ms (mean ${(mean * 1000).toFixed(0)} ms)`);
          // The tone starts as soon as its player goes on, but a stopped player's queue still
          // plays out, and a busy sound server lets that queue grow past its 20 ms: a stop is heard
          // later than a start by the queue's length, whatever the recorder does. Starts and stops
          // are judged each among their own kind, and the recording's place by the starts.
          const ofKind = (on) => offsets.filter((_, i) => seenEdges[i].on === on);
          const average = (v) => v.reduce((a, b) => a + b, 0) / v.length;
          const starts = ofKind(true);
          const stops = ofKind(false);
          // The sound keeps its place through the whole recording: no switch drifts from the
          // others of its kind by more than a picture at 25 a second.
          for (const kind of [starts, stops]) assert.ok(Math.max(...kind) - Math.min(...kind) < 0.04 + 2 * unsure, report);
          // The starts within one picture at 25 a second.
          assert.ok(Math.abs(average(starts)) < 0.04 + unsure, report);
          // The stops no earlier than the starts, and later by no more than a queue can hold.
          const queued = average(stops) - average(starts);
          assert.ok(queued > -0.02 - 2 * unsure && queued < 0.1, report);
          // The sound runs from the first picture to the last, not a moment less.
          assert.ok(Math.abs(soundSeconds - tracks.video.duration) < 0.05, report);
          assert.ok(Math.abs(tracks.audio.start - tracks.video.start) < 0.03, report);
          // Between the microphone's start and the first switch the tone plays at its own level.
          const since = heardEdges.find((h) => h.on)?.t ?? 0;
          assert.ok(Math.abs(levelBetween(sound, since + 0.1, seenEdges[0].t - 0.1) - TONE_RMS) < 0.05, report);
        },
      ],
      [
        'five seconds of voice recording are five seconds of sound at the level heard',
        async () => {
          await toggle(true);
          const starting = performance.now();
          assert.deepEqual(await invoke('start_voice_recording', {}), { ok: null });
          const started = performance.now();
          await sleep(5000);
          const stopping = performance.now();
          const r = (await invoke('stop_voice_recording', {})).ok;
          const stopped = performance.now();
          assert.ok(r, 'stop answered an error');
          const wav = readFileSync(r.file_path);
          const rate = wav.readUInt32LE(24);
          const frameBytes = wav.readUInt16LE(32);
          const dataBytes = wav.readUInt32LE(40);
          const seconds = dataBytes / frameBytes / rate;
          const report = JSON.stringify({ r, seconds, recorded: [(stopping - started) / 1000, (stopped - starting) / 1000] });
          // Between the span that surely recorded and the one that may have, within 50 ms.
          assert.ok(seconds >= (stopping - started) / 1000 - 0.05 && seconds <= (stopped - starting) / 1000 + 0.05, report);
          // The reported length is the file's.
          assert.ok(Math.abs(r.duration_ms / 1000 - seconds) < 0.002, report);
          const pcm = new Float32Array(dataBytes / 2);
          for (let i = 0; i < pcm.length; i++) pcm[i] = wav.readInt16LE(44 + i * 2) / 32768;
          const level = levelBetween({ rate: rate * (frameBytes / 2), samples: pcm }, 0.5, seconds - 0.5);
          assert.ok(Math.abs(level - TONE_RMS) < 0.03, `${report} level ${level}`);
        },
      ],
      [
        'a 4 s GIF exported with a rectangle timed 2–3 s keeps every frame, the rectangle only there',
        async () => {
          const gif = join(temp, 'gif_record_1000.gif');
          execFileSync('ffmpeg', ['-v', 'error', '-f', 'lavfi', '-i', 'color=c=0x204080:s=160x120:r=10:d=4,noise=alls=20:allf=t', '-y', gif]);
          const out = join(temp, 'annotated_1000.gif');
          const exported = await app.run(
            async (source, output) => {
              const call = (c, a, h) => window.__VANTOREL__.invoke(c, a, h);
              const json = { 'Content-Type': 'application/json' };
              const { width, height, frameTimes } = await call(
                'start_annotated_encode',
                JSON.stringify({ outputPath: output, sourcePath: source, width: 0, height: 0, fps: 30 }),
                json,
              );
              // A filled red rectangle from (40, 30) to (100, 80).
              const rect = new Uint8Array(width * height * 4);
              for (let y = 30; y < 80; y++)
                for (let x = 40; x < 100; x++) rect.set([255, 0, 0, 255], (y * width + x) * 4);
              for (const t of frameTimes) {
                const body = t >= 2 && t < 3 ? rect : new Uint8Array(0);
                await call('push_annotated_frame', body.buffer, {
                  'Content-Type': 'application/octet-stream',
                  'x-ts-ms': String(t * 1000),
                });
              }
              await call('finish_annotated_encode', '{}', json);
              return frameTimes;
            },
            gif,
            out,
          );
          assert.ok(Array.isArray(exported.ok), JSON.stringify(exported));
          assert.equal(exported.ok.length, 40);
          const frames = pictureColours(out, 70, 55);
          const report = JSON.stringify(frames.map((f) => [f.t, f.rgb]));
          assert.equal(frames.length, 40, report);
          frames.forEach((f, i) => {
            assert.ok(Math.abs(f.t - i / 10) < 0.011, report);
            const red = f.rgb[0] > 200 && f.rgb[1] < 60 && f.rgb[2] < 60;
            assert.equal(red, i >= 20 && i < 30, `frame ${i}: ${report}`);
          });
          assert.equal(readFileSync(out).subarray(0, 6).toString(), 'GIF89a');
        },
      ],
    ],
    () => appState(app, app.home),
  );
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  pulse.stop();
  await backdrop.stop();
  await screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
