// Reading recordings back the way a player does (ffmpeg/ffprobe): when a picture changes colour,
// when a sound starts and stops, how long each track lasts and how loud it is.
import { execFileSync } from 'node:child_process';

const run = (cmd, args) => execFileSync(cmd, args, { maxBuffer: 1 << 30 });

/** Each stream's start and duration in seconds, by kind ("video", "audio"). */
export function trackTimes(file) {
  const info = JSON.parse(
    run('ffprobe', ['-v', 'error', '-show_entries', 'stream=codec_type,start_time,duration', '-of', 'json', file]).toString(),
  );
  const out = {};
  for (const s of info.streams) out[s.codec_type] = { start: Number(s.start_time), duration: Number(s.duration) };
  return out;
}

/** Every decoded picture's time and the colour [r, g, b] at (x, y), in file order, none dropped or repeated. */
export function pictureColours(file, x, y) {
  const times = run('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'frame=pts_time', '-of', 'csv=p=0', file])
    .toString()
    .trim()
    .split('\n')
    .map(Number);
  const raw = run('ffmpeg', [
    '-v', 'error', '-i', file, '-map', '0:v', '-fps_mode', 'passthrough',
    '-vf', `crop=2:2:${x}:${y}`, '-f', 'rawvideo', '-pix_fmt', 'rgb24', '-',
  ]);
  const frames = [];
  for (let i = 0; i * 12 < raw.length && i < times.length; i++) frames.push({ t: times[i], rgb: [raw[i * 12], raw[i * 12 + 1], raw[i * 12 + 2]] });
  return frames;
}

/**
 * When the picture turns to and from `isOn` colours: each edge's time is halfway between the last
 * picture before it and the first after, the best a sampled picture can tell.
 */
export function pictureEdges(frames, isOn) {
  const edges = [];
  for (let i = 1; i < frames.length; i++) {
    const was = isOn(frames[i - 1].rgb);
    const is = isOn(frames[i].rgb);
    if (was !== is) edges.push({ on: is, t: (frames[i - 1].t + frames[i].t) / 2, gap: frames[i].t - frames[i - 1].t });
  }
  return edges;
}

/** The sound mixed to mono at 48 kHz as floats, time zero at the file's zero (edit lists applied). */
export function soundSamples(file) {
  const raw = run('ffmpeg', ['-v', 'error', '-i', file, '-map', '0:a', '-ac', '1', '-ar', '48000', '-f', 's16le', '-']);
  const out = new Float32Array(raw.length >> 1);
  for (let i = 0; i < out.length; i++) out[i] = raw.readInt16LE(i * 2) / 32768;
  return { rate: 48000, samples: out };
}

/** The root mean square of each 5 ms stretch. */
export function loudness({ rate, samples }, windowMs = 5) {
  const n = Math.round((rate * windowMs) / 1000);
  const out = [];
  for (let i = 0; i + n <= samples.length; i += n) {
    let sum = 0;
    for (let j = i; j < i + n; j++) sum += samples[j] * samples[j];
    out.push(Math.sqrt(sum / n));
  }
  return { windowMs, values: out };
}

/**
 * When the sound turns on and off: a stretch counts as sound above `threshold`; an edge must hold
 * for `holdMs` so one quiet zero crossing is no edge.
 */
export function soundEdges({ windowMs, values }, threshold = 0.05, holdMs = 40) {
  const hold = Math.ceil(holdMs / windowMs);
  const edges = [];
  let state = values[0] > threshold;
  for (let i = 1; i + hold <= values.length; i++) {
    const on = values[i] > threshold;
    if (on === state) continue;
    let steady = true;
    for (let j = i; j < i + hold; j++) if (values[j] > threshold !== on) steady = false;
    if (!steady) continue;
    edges.push({ on, t: (i * windowMs) / 1000 });
    state = on;
  }
  return edges;
}

/** The root mean square over seconds [from, to). */
export function levelBetween({ rate, samples }, from, to) {
  const a = Math.max(0, Math.floor(from * rate));
  const b = Math.min(samples.length, Math.floor(to * rate));
  let sum = 0;
  for (let i = a; i < b; i++) sum += samples[i] * samples[i];
  return b > a ? Math.sqrt(sum / (b - a)) : 0;
}
