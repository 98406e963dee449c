// The recording's sound for an export the page paints: decoded once, cut per frame, sent as text.
import { fs } from '../../core';

export interface DecodedAudio {
  sampleRate: number;
  channels: number;
  /** Interleaved, frames × channels. */
  samples: Float32Array;
  frames: number;
}

const BASE64_SLICE_BYTES = 32_768;

/** The sample frames [first, end) that go with frame `index` of `total`; the last takes the rest. */
export function audioSliceFor(
  index: number,
  total: number,
  durationSec: number,
  audio: Pick<DecodedAudio, 'sampleRate' | 'frames'>,
): [number, number] {
  const t = (index / total) * durationSec;
  const u = ((index + 1) / total) * durationSec;
  const first = Math.floor(t * audio.sampleRate);
  const end = index === total - 1 ? audio.frames : Math.min(audio.frames, Math.floor(u * audio.sampleRate));
  return [first, end];
}

/** Standard base64 of the samples as little-endian floats, built slice by slice. */
export function pcmBase64(samples: Float32Array): string {
  const bytes = new Uint8Array(samples.length * 4);
  const view = new DataView(bytes.buffer);
  for (let i = 0; i < samples.length; i++) view.setFloat32(i * 4, samples[i], true);
  let binary = '';
  for (let offset = 0; offset < bytes.length; offset += BASE64_SLICE_BYTES) {
    binary += String.fromCharCode(...bytes.subarray(offset, offset + BASE64_SLICE_BYTES));
  }
  return btoa(binary);
}

export async function decodeRecordingAudio(path: string): Promise<DecodedAudio | null> {
  try {
    const bytes = await fs.readFile(path);
    const context = new AudioContext();
    let buffer: AudioBuffer;
    try {
      buffer = await context.decodeAudioData(bytes.slice().buffer);
    } finally {
      void context.close();
    }
    const channels = buffer.numberOfChannels;
    const frames = buffer.length;
    if (!channels || !frames) return null;
    const samples = new Float32Array(frames * channels);
    for (let c = 0; c < channels; c++) {
      const data = buffer.getChannelData(c);
      for (let i = 0; i < frames; i++) samples[i * channels + c] = data[i];
    }
    return { sampleRate: buffer.sampleRate, channels, samples, frames };
  } catch (error) {
    console.warn('Audio decode failed — exporting without audio:', error);
    return null;
  }
}
