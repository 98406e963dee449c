// The front-end half of an annotated export, and the plain copy of a recording. A video is
// written as an MP4 with the annotations burnt in; a GIF as a GIF again, every frame kept with
// its own time, the back end decoding and writing it.
import { dialog, fs } from '../../core';
import { isGifPath } from '../video-frame';
import { decodeRecordingAudio } from './audio';
import { shellEncoder, type EncoderStream, type LayerEncoderStream } from './bridge';
import {
  runAnnotatedEncode,
  runLayeredEncode,
  type AnnotationLayers,
  type ExportProgress,
  type FrameRenderer,
} from './encodeLoops';
import { openVideoSource } from './frameSources';
import { log } from './log';

export { audioSliceFor, pcmBase64 } from './audio';
export type { EncoderStream, LayerEncoderStream } from './bridge';
export {
  clampExportFps,
  exportFrameCount,
  runAnnotatedEncode,
  runLayeredEncode,
  type AnnotationLayers,
  type ExportProgress,
  type FrameRenderer,
} from './encodeLoops';
export { seekVideo, type FrameSource } from './frameSources';
export { packLayerTiles } from './tiles';

function filtersFor(kind: 'gif' | 'mp4') {
  return kind === 'gif' ? [{ name: 'GIF Image', extensions: ['gif'] }] : [{ name: 'MP4 Video', extensions: ['mp4'] }];
}

export async function saveVideoToPath(sourcePath: string, defaultFileName?: string): Promise<boolean> {
  const kind = isGifPath(sourcePath) ? 'gif' : 'mp4';
  const dst = await dialog.save({
    defaultPath: defaultFileName ?? `recording_${Date.now()}.${kind}`,
    filters: filtersFor(kind),
  });
  if (!dst) return false;
  await fs.copyFile(sourcePath, dst);
  return true;
}

export interface BakeOptions {
  sourcePath: string;
  /** An image data URL drawn over every frame when there is no renderer. */
  staticOverlay?: string;
  defaultFileName?: string;
  fps?: number;
  /** Per frame, the annotations over the page-painted frame. */
  renderer?: FrameRenderer;
  /** The annotations as layers over a recording the back end reads; taken over the renderer when given. */
  layers?: AnnotationLayers;
  onProgress?: ExportProgress;
  /** The save dialog closed with a destination: the export itself begins. */
  onStarted?: (destination: string) => void;
  encoder?: EncoderStream & Partial<LayerEncoderStream>;
}

/**
 * Writes the recording with its annotations burnt in: an MP4 for a video, a GIF for a GIF. True
 * when written, false when no destination was chosen; throws on failure.
 */
export async function bakeVideoWithAnnotations(options: BakeOptions): Promise<boolean> {
  const { sourcePath, layers, onProgress } = options;
  const fps = options.fps ?? 30;
  const encoder = options.encoder ?? shellEncoder;
  const isGif = isGifPath(sourcePath);
  const kind = isGif ? 'gif' : 'mp4';
  log('bake start', { sourcePath, fps, isGif });
  const dst = await dialog.save({
    defaultPath: options.defaultFileName ?? `annotated_video_${Date.now()}.${kind}`,
    filters: filtersFor(kind),
  });
  if (!dst) {
    log('bake cancelled (no destination)');
    return false;
  }
  log('destination chosen', { dst });
  options.onStarted?.(dst);

  const { startOverSource, pushLayer } = encoder;
  const layered = layers && startOverSource && pushLayer;
  if (isGif && !layered) {
    // Nothing to draw with: the GIF goes as it is.
    await fs.copyFile(sourcePath, dst);
    log('GIF copied through (no re-encode)', { dst });
    return true;
  }
  if (await fs.exists(dst).catch(() => false)) await fs.remove(dst).catch(() => undefined);
  if (layered) {
    // The back end decodes the recording and its sound; the page sends what it draws over them.
    const started = performance.now();
    await runLayeredEncode({
      sourcePath,
      outputPath: dst,
      fps,
      layers,
      onProgress,
      encoder: { startOverSource, pushLayer, finish: encoder.finish, cancel: encoder.cancel },
    });
    log('bake complete', { dst, elapsedMs: Math.round(performance.now() - started) });
    return true;
  }
  const source = await openVideoSource(sourcePath);
  try {
    log('video metadata loaded', {
      width: source.width,
      height: source.height,
      durationSec: Math.round(source.durationSec * 1000) / 1000,
    });
    const audio = await decodeRecordingAudio(sourcePath);
    log('audio decode result', {
      hasAudio: audio !== null,
      sampleRate: audio?.sampleRate ?? null,
      channels: audio?.channels ?? null,
      frames: audio?.frames ?? null,
    });
    const started = performance.now();
    await runAnnotatedEncode({
      source,
      audio,
      outputPath: dst,
      fps,
      renderer: options.renderer,
      staticOverlay: options.staticOverlay,
      onProgress,
      encoder,
    });
    log('bake complete', { dst, elapsedMs: Math.round(performance.now() - started) });
    return true;
  } finally {
    source.dispose();
  }
}
