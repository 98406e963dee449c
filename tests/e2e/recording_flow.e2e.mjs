// Recording from the launcher in the real app, with real X input and a private test microphone:
// a video of a region (the border on the screen, never in the frames; pause and resume), a GIF
// and a voice note, each ending with its file.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readdirSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runCases, startApp, startDisplay } from './harness.mjs';
import { appState, chooseMicrophone, clickElement, screenCentre, startPulse, textOf, until, viewOf, xinput } from './recording_support.mjs';

const [binary, , , shapeProbe] = process.argv.slice(2);
const screen = await startDisplay({ width: 1280, height: 800 });
const pulse = await startPulse();
const temp = mkdtempSync(join(tmpdir(), 'vantorel-e2e-flow-'));
const input = xinput(screen.display);
const probe = (title) =>
  JSON.parse(execFileSync(shapeProbe, [title], { env: { ...process.env, DISPLAY: screen.display }, encoding: 'utf8' }));
const newest = (prefix, ext) =>
  readdirSync(temp)
    .filter((n) => n.startsWith(prefix) && n.endsWith(ext))
    .sort()
    .pop();
const seconds = (text) => {
  const m = /^(\d+):(\d+)\.(\d)$/.exec(text ?? '');
  return m ? Number(m[1]) * 60 + Number(m[2]) + Number(m[3]) / 10 : -1;
};
const ffprobe = (file) =>
  JSON.parse(
    execFileSync('ffprobe', ['-v', 'error', '-count_frames', '-show_streams', '-show_format', '-of', 'json', file], {
      encoding: 'utf8',
    }),
  );

// Picks a region on the frozen screen from a launcher button, through the picker's bar.
async function pickRegion(app, button, from, to) {
  await until(async () => (await viewOf(app)) === 'compact', 'the launcher');
  await clickElement(app, input, `button[aria-label="${button}"]`);
  await until(async () => /selection$/.test((await viewOf(app)) ?? ''), 'the region picker');
  // A drag before the frozen screen takes the pointer is lost: drag again until the bar has a region.
  const picked = async () => {
    const c = await screenCentre(app, '[data-testid="recorder-record"]');
    return c && !c.disabled;
  };
  for (let attempt = 0; attempt < 5; attempt++) {
    await input.drag(from, to);
    try {
      await until(picked, 'a picked region', 10000);
      break;
    } catch {
      // not taken yet
    }
  }
}

let app;
// The card's "Delete" and the editor's way back both end in this event.
const backToLauncher = async () => {
  await app.run(() =>
    window.__VANTOREL__.invoke('plugin:event|emit', JSON.stringify({ event: 'delete-screenshot-editor', payload: null }), {
      'Content-Type': 'application/json',
    }),
  );
  await until(async () => (await viewOf(app)) === 'compact', 'the launcher');
};
const home = mkdtempSync(join(tmpdir(), 'vantorel-e2e-flow-home-'));
try {
  mkdirSync(join(home, 'Desktop'));
  app = await startApp(binary, screen.display, { PULSE_SERVER: pulse.server, TMPDIR: temp }, home);
  await app.open('app://localhost/index.html');

  const ok = await runCases([
    [
      'a video of a region with the microphone: border on the screen, not in the frames; pause, resume, stop',
      async () => {
        await pickRegion(app, 'Screen Recorder', { x: 200, y: 150 }, { x: 520, y: 390 });
        // The microphone is chosen in the picker's bar.
        await chooseMicrophone(app);
        await clickElement(app, input, '[data-testid="recorder-record"]', 'Record in the picker');
        await until(async () => (await viewOf(app)) === 'video-recording', 'the video bar');
        await until(async () => (await textOf(app, '[data-testid="video-recording"]')) !== null, 'the recording');
        const border = await until(() => probe('recording-border'), 'the border window');
        assert.deepEqual([border.x, border.y, border.width, border.height], [194, 144, 332, 252]);
        assert.deepEqual(border.input, []);

        await until(async () => seconds(await textOf(app, '[data-testid="recording-time"]')) >= 1, 'a second recorded');
        await clickElement(app, input, '[data-testid="recorder-pause"]', 'Pause');
        await until(async () => (await textOf(app, '[data-testid="recorder-pause"]')) === 'Resume', 'paused');
        const pausedAt = seconds(await textOf(app, '[data-testid="recording-time"]'));
        await clickElement(app, input, '[data-testid="recorder-pause"]', 'Resume');
        await until(async () => (await textOf(app, '[data-testid="recorder-pause"]')) === 'Pause', 'resumed');
        assert.ok(pausedAt >= 1, String(pausedAt));
        await until(async () => seconds(await textOf(app, '[data-testid="recording-time"]')) >= 3, 'three seconds recorded');
        const stopAsked = Date.now();
        await clickElement(app, input, '[data-testid="recorder-stop"]', 'Stop');
        await until(() => newest('recording_', '.mp4'), 'the MP4');
        // A loaded machine may take a while to act on the click: what it recorded meanwhile counts.
        const stopLate = (Date.now() - stopAsked) / 1000;
        await until(() => probe('recording-border') === null, 'the border gone');
        await until(() => probe('media-notification'), 'the card');
        // The recording opens in the editor for annotation (where the web view can decode H.264).
        const playable = (await app.run(() => document.createElement('video').canPlayType('video/mp4; codecs="avc1.640028"'))).ok;
        if (playable) await until(async () => (await viewOf(app)) === 'editor', 'the recording in the editor', 90000);
        await backToLauncher();

        const file = join(temp, newest('recording_', '.mp4'));
        const info = ffprobe(file);
        const video = info.streams.find((s) => s.codec_type === 'video');
        const audio = info.streams.find((s) => s.codec_type === 'audio');
        assert.equal(video.codec_name, 'h264');
        assert.deepEqual([video.width, video.height], [320, 240]);
        assert.ok(audio && audio.codec_name === 'aac', 'an audio stream');
        const duration = Number(info.format.duration);
        assert.ok(duration > 2.5 && duration < 4.5 + stopLate, `duration ${duration} (the stop took ${stopLate} s)`);
        // Not one pixel of the red frame in any frame.
        const raw = execFileSync('ffmpeg', ['-v', 'error', '-i', file, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-'], {
          maxBuffer: 1 << 30,
        });
        let red = 0;
        for (let i = 0; i < raw.length; i += 3) if (raw[i] > 150 && raw[i + 1] < 90 && raw[i + 2] < 90) red++;
        assert.equal(red, 0, 'red frame pixels in the recording');
        assert.ok(raw.length >= 320 * 240 * 3 * 60, `${raw.length / (320 * 240 * 3)} frames`);
      },
    ],
    [
      'a GIF of a region from the launcher',
      async () => {
        await until(async () => (await viewOf(app)) === 'compact', 'the launcher again');
        await pickRegion(app, 'Gif', { x: 300, y: 200 }, { x: 460, y: 320 });
        await clickElement(app, input, '[data-testid="recorder-record"]', 'Record in the picker');
        await until(async () => (await viewOf(app)) === 'gif-recording', 'the GIF bar');
        await clickElement(app, input, '[data-testid="gif-ready"] [data-testid="recorder-record"]', 'Record');
        await until(async () => seconds(await textOf(app, '[data-testid="recording-time"]')) >= 1.5, 'GIF frames');
        await clickElement(app, input, '[data-testid="recorder-stop"]', 'Stop');
        const name = await until(() => newest('gif_record_', '.gif'), 'the GIF file');
        await until(async () => (await viewOf(app)) === 'editor', 'the GIF in the editor');
        await backToLauncher();
        const info = ffprobe(join(temp, name));
        assert.equal(info.streams[0].codec_name, 'gif');
        assert.deepEqual([info.streams[0].width, info.streams[0].height], [160, 120]);
        assert.ok(Number(info.streams[0].nb_read_frames) >= 15, info.streams[0].nb_read_frames);
      },
    ],
    [
      'a voice note from the launcher, copied to the desktop',
      async () => {
        await until(async () => (await viewOf(app)) === 'compact', 'the launcher again');
        await clickElement(app, input, 'button[aria-label="Voice Over"]');
        await until(async () => (await viewOf(app)) === 'voice-recording', 'the voice bar');
        await clickElement(app, input, '[data-testid="recorder-record"]', 'Record');
        await until(async () => seconds(await textOf(app, '[data-testid="recording-time"]')) >= 1.5, 'sound recorded');
        await clickElement(app, input, '[data-testid="recorder-stop"]', 'Stop');
        await until(async () => (await viewOf(app)) === 'compact', 'back on the launcher');
        const wav = newest('voiceover_', '.wav');
        assert.ok(wav, 'the WAV file');
        const info = ffprobe(join(temp, wav));
        assert.ok(Number(info.format.duration) >= 1.4, info.format.duration);
        const copies = readdirSync(join(home, 'Desktop')).filter((n) => /^voiceover_\d+\.wav$/.test(n));
        assert.equal(copies.length, 1, 'the desktop copy');
        assert.ok(existsSync(join(home, 'Desktop', copies[0])));
      },
    ],
  ], () => appState(app, home));
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  pulse.stop();
  await screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
