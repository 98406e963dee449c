// The GIF and voice recorders in the real app: real X11 grabs and a private PulseAudio daemon
// with a test microphone.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { runCases, startApp, startDisplay } from './harness.mjs';
import { startPulse, until } from './recording_support.mjs';

const binary = process.argv[2];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const json = { 'Content-Type': 'application/json' };

// Frames the recorder has written so far; a folder vanishing under us counts as none.
function framesOnDisk() {
  try {
    const dir = readdirSync(temp).find((n) => n.startsWith('gif_frames_'));
    return dir ? readdirSync(join(temp, dir)).length : 0;
  } catch {
    return 0;
  }
}

const screen = await startDisplay({ width: 1280, height: 720 });
const pulse = await startPulse();
const temp = mkdtempSync(join(tmpdir(), 'vantorel-e2e-rec-'));
let app;
try {
  app = await startApp(binary, screen.display, { PULSE_SERVER: pulse.server, TMPDIR: temp });
  await app.open('app://localhost/index.html');
  const invoke = (command, args) =>
    app.run((c, a, h) => window.__VANTOREL__.invoke(c, JSON.stringify(a), h), command, args, json);

  const ok = await runCases([
    [
      'a GIF recording of one second',
      async () => {
        const started = Date.now();
        assert.deepEqual(await invoke('start_gif_recording', { region: { x: 10, y: 10, width: 320, height: 200 }, fps: 10 }), { ok: null });
        assert.deepEqual(await invoke('start_gif_recording', { region: [0, 0, 10, 10], fps: 10 }), { err: 'Already recording' });
        // A second's worth of frames on disk, however long a busy machine takes to grab them.
        await until(() => framesOnDisk() >= 10, 'ten GIF frames', 60000);
        const r = (await invoke('stop_gif_recording', {})).ok;
        const wallMs = Date.now() - started;
        assert.ok(r, 'stop answered an error');
        // Grabs start a tenth of a second apart at the least, never faster.
        assert.ok(r.frame_count >= 10 && r.frame_count <= Math.floor(wallMs / 100) + 1, `${JSON.stringify(r)} in ${wallMs} ms`);
        assert.equal(r.duration_ms, r.frame_count * 100);
        assert.equal(r.width, 320);
        assert.equal(readFileSync(r.file_path).subarray(0, 6).toString(), 'GIF89a');
        assert.equal(statSync(r.file_path).size, r.file_size);
        assert.ok(r.file_path.startsWith(temp), r.file_path);
        assert.ok(!spawnSync('ls', [temp]).stdout.toString().includes('gif_frames_'));
      },
    ],
    [
      'a region beyond the screen is refused',
      async () => {
        assert.deepEqual(await invoke('start_gif_recording', { region: [0, 0, 1281, 10], fps: 10 }), {
          err: 'Region 1281x10 is larger than the screen (1280x720)',
        });
      },
    ],
    [
      'a voice recording from the test microphone',
      async () => {
        // The length lies between the span that surely recorded and the one that may have,
        // however long a busy machine takes over the calls.
        const starting = Date.now();
        assert.deepEqual(await invoke('start_voice_recording', {}), { ok: null });
        const started = Date.now();
        await sleep(1200);
        const stopping = Date.now();
        const r = (await invoke('stop_voice_recording', {})).ok;
        const stopped = Date.now();
        assert.ok(r, 'stop answered an error');
        assert.ok(existsSync(r.file_path));
        const wav = readFileSync(r.file_path);
        assert.equal(wav.subarray(0, 4).toString(), 'RIFF');
        assert.equal(wav.readUInt32LE(24), 48000);
        assert.equal(wav.readUInt16LE(22), 2);
        assert.equal(wav.length, r.file_size);
        assert.ok(r.duration_ms >= stopping - started - 2 && r.duration_ms <= stopped - starting + 2, `${JSON.stringify(r)} ${starting} ${started} ${stopping} ${stopped}`);
      },
    ],
    [
      'save_recorded_file moves only the app’s recordings, to paths picked in a dialog',
      async () => {
        const r = await invoke('save_recorded_file', { srcPath: '/etc/hostname', dstPath: join(temp, 'x') });
        assert.equal(r.err, 'Failed to save: /etc/hostname is not a recording of this app');
        assert.ok(existsSync('/etc/hostname'));
      },
    ],
  ]);
  process.exitCode = ok ? 0 : 1;
} finally {
  await app?.close();
  pulse.stop();
  await screen.stop();
  rmSync(temp, { recursive: true, force: true });
}
