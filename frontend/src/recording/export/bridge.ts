// The back end's encoder as the export loops see it: the stream commands, behind interfaces a
// test replaces.
import { call } from '../../core';

/** The encoder's stream commands for frames the page paints whole. */
export interface EncoderStream {
  start(args: {
    outputPath: string;
    width: number;
    height: number;
    fps: number;
    audio: { sampleRate: number; channels: number } | null;
  }): Promise<{ width: number; height: number }>;
  pushFrame(rgba: Uint8Array, tsMs: number): Promise<void>;
  pushAudio(pcmBase64: string, timestampMs: number): Promise<void>;
  finish(): Promise<void>;
  cancel(): Promise<void>;
}

/** What the back end reports of a recording it reads itself. */
interface SourceSize {
  width: number;
  height: number;
  durationSec: number;
  /** An animation's (a GIF's) own frame times in seconds: one layer goes with each. */
  frameTimes?: number[];
}

/**
 * The encoder reading the recording's pictures and sound itself: per frame the page sends only
 * the annotation layer, and only when it differs from the last one.
 */
export interface LayerEncoderStream {
  startOverSource(args: { outputPath: string; sourcePath: string; fps: number }): Promise<SourceSize>;
  /** A layer's tiles (`packLayerTiles`) or 'keep' for the one sent last, for `frames` frames `stepMs` apart. */
  pushLayer(layer: Uint8Array | 'keep', tsMs: number, frames: number, stepMs: number): Promise<void>;
  finish(): Promise<void>;
  cancel(): Promise<void>;
}

export const shellEncoder: EncoderStream & LayerEncoderStream = {
  start: (args) => call('start_annotated_encode', args),
  pushFrame: (rgba, tsMs) => call('push_annotated_frame', rgba, { headers: { 'x-ts-ms': String(tsMs) } }),
  pushAudio: (pcm, timestampMs) => call('push_annotated_audio', { pcmBase64: pcm, timestampMs }),
  finish: () => call('finish_annotated_encode'),
  cancel: () => call('cancel_annotated_encode'),
  startOverSource: (args) =>
    call('start_annotated_encode', { ...args, width: 0, height: 0 }).then((size) => ({
      width: size.width,
      height: size.height,
      durationSec: size.durationSec ?? 0,
      ...(size.frameTimes ? { frameTimes: size.frameTimes } : {}),
    })),
  pushLayer: (layer, tsMs, frames, stepMs) => {
    const run = { 'x-ts-ms': String(tsMs), 'x-frames': String(frames), 'x-step-ms': String(stepMs) };
    return layer === 'keep'
      ? call('push_annotated_frame', new Uint8Array(0), { headers: { ...run, 'x-layer': 'keep' } })
      : call('push_annotated_frame', layer, { headers: { ...run, 'x-layer': 'tiles' } });
  },
};
