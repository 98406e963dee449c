// The front-end half of an annotated export: each frame of the recording is painted with the
// annotations visible at its time and streamed, with its slice of the sound, to the back end's
// encoder; and the plain copy of a recording.
import { call, dialog, fs, frontendLogger, mediaUrl } from '../core';
import { detachedVideo, gifTimeToFrameIndex, isGifPath, loadGifFrames } from './video-frame';

interface DecodedAudio {
  sampleRate: number;
  channels: number;
  /** Interleaved, frames × channels. */
  samples: Float32Array;
  frames: number;
}

/** Called per frame with its time and the canvas it was painted on; a PNG data URL or null. */
export type FrameRenderer = (t: number, canvas: HTMLCanvasElement) => Promise<string | null>;
type ExportProgress = (done: number, total: number) => void;

const SEEK_TIMEOUT_MS = 2000;
const BASE64_SLICE_BYTES = 32_768;
const MAX_EXPORT_FPS = 60;
/** Frames one push may stand for when the back end reads the recording: half a second at 30 fps. */
const FRAMES_PER_PUSH = 15;

const log = (message: string, data?: unknown) => frontendLogger.scoped('video.export', 'info', message, data);
const logError = (message: string, data?: unknown) => frontendLogger.scoped('video.export', 'error', message, data);

export const clampExportFps = (fps: number): number =>
  Math.min(MAX_EXPORT_FPS, Math.max(1, Number.isFinite(fps) ? fps : 1));

export const exportFrameCount = (durationSec: number, fps: number): number =>
  Math.max(1, Math.round(durationSec * clampExportFps(fps)));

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

function errorText(error: unknown): string {
  return error instanceof Error ? `${error.message}\n${error.stack ?? ''}` : String(error);
}

/** Where frames come from: a seekable video, or the decoded frames of a GIF. */
export interface FrameSource {
  width: number;
  height: number;
  durationSec: number;
  /** Paints the frame at t scaled over the whole context. */
  paint(t: number, ctx: CanvasRenderingContext2D, width: number, height: number): Promise<void>;
  dispose(): void;
}

/** What a seek uses of a video element. */
interface SeekableVideo extends EventTarget {
  currentTime: number;
  readyState: number;
}

/**
 * Moves the element to t. A seek that does not finish in time is tried once more; a second
 * time-out fails, since painting would otherwise burn a wrong frame into the file.
 */
export async function seekVideo(video: SeekableVideo, t: number, timeoutMs = SEEK_TIMEOUT_MS): Promise<void> {
  // Setting the time the element already shows may raise no event at all.
  if (video.readyState >= 2 && Math.abs(video.currentTime - t) < 1e-6) return;
  for (let attempt = 0; attempt < 2; attempt++) {
    const seeked = await new Promise<boolean>((resolve) => {
      const done = (ok: boolean) => {
        clearTimeout(timer);
        video.removeEventListener('seeked', onSeeked);
        resolve(ok);
      };
      const onSeeked = () => done(true);
      const timer = setTimeout(() => done(false), timeoutMs);
      video.addEventListener('seeked', onSeeked);
      video.currentTime = t;
    });
    if (seeked) return;
  }
  throw new Error(`The recording could not be moved to ${t.toFixed(2)} s; the export was stopped.`);
}

async function openVideoSource(path: string): Promise<FrameSource> {
  const video = detachedVideo(await mediaUrl(path));
  const dispose = () => {
    video.removeAttribute('src');
    video.load();
    video.remove();
  };
  try {
    await new Promise<void>((resolve, reject) => {
      video.addEventListener('loadeddata', () => resolve(), { once: true });
      video.addEventListener('error', () => reject(new Error('Video load failed')), { once: true });
    });
  } catch (error) {
    dispose();
    throw error;
  }
  const durationSec = video.duration;
  if (!video.videoWidth || !video.videoHeight || !durationSec || !Number.isFinite(durationSec)) {
    dispose();
    throw new Error('Could not read video dimensions or duration.');
  }
  return {
    width: video.videoWidth,
    height: video.videoHeight,
    durationSec,
    async paint(t, ctx, w, h) {
      await seekVideo(video, t);
      ctx.drawImage(video, 0, 0, w, h);
    },
    dispose,
  };
}

function loadImage(url: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.crossOrigin = 'anonymous';
  image.src = url;
  return image.decode().then(() => image);
}

/** A GIF's frames decoded once; each export frame shows the GIF frame current at its time. */
async function openGifSource(path: string): Promise<FrameSource> {
  const frames = await loadGifFrames(await mediaUrl(path));
  const images = await Promise.all(frames.dataUrls.map(loadImage));
  return {
    width: frames.width,
    height: frames.height,
    durationSec: frames.duration,
    async paint(t, ctx, w, h) {
      ctx.drawImage(images[gifTimeToFrameIndex(frames.frameStarts, t)], 0, 0, w, h);
    },
    dispose: () => undefined,
  };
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

/** The side of the square tiles a layer travels in (the back end's tile size). */
const LAYER_TILE = 16;

/**
 * A layer as its covered tiles alone: a count, the tile numbers (row by row), then each tile's
 * pixels. Annotations cover little of a frame, so this is a small part of the whole picture.
 */
export function packLayerTiles(rgba: Uint8Array | Uint8ClampedArray, width: number, height: number): Uint8Array {
  const across = Math.ceil(width / LAYER_TILE);
  const down = Math.ceil(height / LAYER_TILE);
  const covered: number[] = [];
  for (let ty = 0; ty < down; ty++) {
    const y1 = Math.min(height, (ty + 1) * LAYER_TILE);
    for (let tx = 0; tx < across; tx++) {
      const x0 = tx * LAYER_TILE;
      const x1 = Math.min(width, x0 + LAYER_TILE);
      let hit = false;
      for (let y = ty * LAYER_TILE; y < y1 && !hit; y++) {
        for (let i = (y * width + x0) * 4 + 3, end = (y * width + x1) * 4; i < end; i += 4) {
          if (rgba[i] !== 0) {
            hit = true;
            break;
          }
        }
      }
      if (hit) covered.push(ty * across + tx);
    }
  }
  const tileBytes = LAYER_TILE * LAYER_TILE * 4;
  const out = new Uint8Array(4 + covered.length * 4 + covered.length * tileBytes);
  const view = new DataView(out.buffer);
  view.setUint32(0, covered.length, true);
  covered.forEach((n, i) => view.setUint32(4 + i * 4, n, true));
  let at = 4 + covered.length * 4;
  for (const n of covered) {
    const x0 = (n % across) * LAYER_TILE;
    const y0 = Math.floor(n / across) * LAYER_TILE;
    const w = Math.min(LAYER_TILE, width - x0);
    for (let y = 0; y < LAYER_TILE && y0 + y < height; y++) {
      const from = ((y0 + y) * width + x0) * 4;
      out.set(rgba.subarray(from, from + w * 4), at + y * LAYER_TILE * 4);
    }
    at += tileBytes;
  }
  return out;
}

/** The encoder's stream commands; a test gives its own. */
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

/** The annotations of an export over a recording the back end reads itself. */
export interface AnnotationLayers {
  /** Equal keys at two times give equal layers; null when nothing shows. */
  keyAt(t: number): string | null;
  /** Whether the layer at t reads the picture under it (blur, pixelate). */
  readsFrame(t: number): boolean;
  /** Paints the layer at t over a cleared context; `frame` is the recording's picture at t when it reads one. */
  paint(t: number, ctx: CanvasRenderingContext2D, width: number, height: number, frame: CanvasImageSource | null): void;
}

/**
 * The encoder reading the recording's pictures and sound itself: per frame the page sends only
 * the annotation layer, and only when it differs from the last one.
 */
export interface LayerEncoderStream {
  startOverSource(args: {
    outputPath: string;
    sourcePath: string;
    fps: number;
  }): Promise<{ width: number; height: number; durationSec: number }>;
  /** A layer's tiles (`packLayerTiles`) or 'keep' for the one sent last, for `frames` frames `stepMs` apart. */
  pushLayer(layer: Uint8Array | 'keep', tsMs: number, frames: number, stepMs: number): Promise<void>;
  finish(): Promise<void>;
  cancel(): Promise<void>;
}

const shellEncoder: EncoderStream & LayerEncoderStream = {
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
    })),
  pushLayer: (layer, tsMs, frames, stepMs) => {
    const run = { 'x-ts-ms': String(tsMs), 'x-frames': String(frames), 'x-step-ms': String(stepMs) };
    return layer === 'keep'
      ? call('push_annotated_frame', new Uint8Array(0), { headers: { ...run, 'x-layer': 'keep' } })
      : call('push_annotated_frame', layer, { headers: { ...run, 'x-layer': 'tiles' } });
  },
};

interface LayeredRun {
  sourcePath: string;
  outputPath: string;
  fps: number;
  layers: AnnotationLayers;
  onProgress?: ExportProgress;
  encoder: LayerEncoderStream;
  /** The recording's picture at t, for layers that read it; opened only when one does. */
  openFrames?: () => Promise<FrameSource>;
  makeCanvas?: (width: number, height: number) => HTMLCanvasElement;
  now?: () => number;
}

/**
 * The export over a recording the back end decodes: the frame times and counts of
 * `runAnnotatedEncode`, but the page paints a layer only where the annotations change (or read
 * the picture), so no frame is sought, painted or copied in the page otherwise.
 */
export async function runLayeredEncode(args: LayeredRun): Promise<void> {
  const { encoder, layers } = args;
  const now = args.now ?? (() => performance.now());
  const size = await encoder
    .startOverSource({ outputPath: args.outputPath, sourcePath: args.sourcePath, fps: args.fps })
    .catch((error: unknown) => {
      logError('start_annotated_encode failed', { error: errorText(error) });
      throw error;
    });
  log('encoder started', { vw: size.width, vh: size.height, durationSec: size.durationSec });
  let frames: FrameSource | null = null;
  try {
    if (!(size.durationSec > 0) || !Number.isFinite(size.durationSec))
      throw new Error('Could not read video dimensions or duration.');
    const makeCanvas = args.makeCanvas ?? pageCanvas;
    const canvas = makeCanvas(size.width, size.height);
    const ctx = canvas.getContext('2d', { willReadFrequently: true }) as CanvasRenderingContext2D | null;
    if (!ctx) throw new Error('Could not get canvas context');
    let picture: { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } | null = null;
    const pictureAt = async (t: number): Promise<HTMLCanvasElement> => {
      frames ??= await (args.openFrames ?? (() => openVideoSource(args.sourcePath)))();
      if (!picture) {
        const c = makeCanvas(size.width, size.height);
        const pctx = c.getContext('2d') as CanvasRenderingContext2D | null;
        if (!pctx) throw new Error('Could not get canvas context');
        picture = { canvas: c, ctx: pctx };
      }
      await frames.paint(t, picture.ctx, size.width, size.height);
      return picture.canvas;
    };

    const total = exportFrameCount(size.durationSec, args.fps);
    const timeOf = (i: number) => (i / total) * size.durationSec;
    const stepMs = (size.durationSec / total) * 1000;
    const started = now();
    let done = 0;
    let lastPct = -1;
    // Frames that show the same layer go in one push, a bounded run at a time so progress moves.
    let pending: { first: number; count: number; layer: Uint8Array | 'keep' } | null = null;
    const flush = async () => {
      if (!pending) return;
      await encoder.pushLayer(pending.layer, timeOf(pending.first) * 1000, pending.count, stepMs);
      done += pending.count;
      pending = null;
      args.onProgress?.(done, total);
      const pct = Math.floor((done / total) * 100);
      if (pct >= lastPct + 10) {
        lastPct = pct;
        const elapsedMs = Math.round(now() - started);
        log('progress', { pct, frame: done, totalFrames: total, elapsedMs, msPerFrame: Math.round(elapsedMs / done) });
      }
    };
    let lastKey: string | null | undefined;
    for (let i = 0; i < total; i++) {
      const t = timeOf(i);
      const key = layers.keyAt(t);
      const readsFrame = key !== null && layers.readsFrame(t);
      const same = !readsFrame && key === lastKey;
      if (same && pending && pending.count < FRAMES_PER_PUSH) {
        pending.count++;
        continue;
      }
      await flush();
      let layer: Uint8Array | 'keep' = 'keep';
      if (!same && key === null) layer = packLayerTiles(new Uint8Array(0), 0, 0);
      else if (!same) {
        const frame = readsFrame ? await pictureAt(t) : null;
        ctx.clearRect(0, 0, size.width, size.height);
        layers.paint(t, ctx, size.width, size.height, frame);
        layer = packLayerTiles(ctx.getImageData(0, 0, size.width, size.height).data, size.width, size.height);
      }
      pending = { first: i, count: 1, layer };
      // A layer that reads the picture is never the same twice.
      lastKey = readsFrame ? undefined : key;
    }
    await flush();
    log('all frames sent — finalizing', { totalFrames: total, elapsedMs: Math.round(now() - started) });
    await encoder.finish();
  } catch (error) {
    logError('bake failed — cancelling encoder', { error: errorText(error) });
    await encoder.cancel().catch(() => undefined);
    console.error('Annotated video encode failed:', error);
    throw error;
  } finally {
    (frames as FrameSource | null)?.dispose();
  }
}

interface EncodeRun {
  source: FrameSource;
  audio: DecodedAudio | null;
  outputPath: string;
  fps: number;
  renderer?: FrameRenderer;
  staticOverlay?: string;
  onProgress?: ExportProgress;
  encoder: EncoderStream;
  /** A canvas of the given size; the page's own unless a test gives one. */
  makeCanvas?: (width: number, height: number) => HTMLCanvasElement;
  loadOverlay?: (url: string) => Promise<CanvasImageSource>;
  now?: () => number;
}

function pageCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}

/** Streams every frame of the source to the encoder; cancels it and rethrows on any failure. */
export async function runAnnotatedEncode(run: EncodeRun): Promise<void> {
  const { source, audio, encoder } = run;
  const now = run.now ?? (() => performance.now());
  const size = await encoder
    .start({
      outputPath: run.outputPath,
      width: source.width,
      height: source.height,
      fps: run.fps,
      audio: audio ? { sampleRate: audio.sampleRate, channels: audio.channels } : null,
    })
    .catch((error: unknown) => {
      logError('start_annotated_encode failed', { error: errorText(error) });
      throw error;
    });
  log('encoder started', { vw: size.width, vh: size.height });
  try {
    const canvas = (run.makeCanvas ?? pageCanvas)(size.width, size.height);
    const ctx = canvas.getContext('2d', { willReadFrequently: true }) as CanvasRenderingContext2D | null;
    if (!ctx) throw new Error('Could not get canvas context');
    const loadOverlay = run.loadOverlay ?? loadImage;
    const total = exportFrameCount(source.durationSec, run.fps);
    const started = now();
    let lastPct = -1;
    for (let i = 0; i < total; i++) {
      const t = (i / total) * source.durationSec;
      ctx.clearRect(0, 0, size.width, size.height);
      await source.paint(t, ctx, size.width, size.height);
      if (run.renderer) {
        try {
          const overlay = await run.renderer(t, canvas);
          if (overlay) ctx.drawImage(await loadOverlay(overlay), 0, 0, size.width, size.height);
        } catch (error) {
          console.warn(`Frame overlay failed at t=${t.toFixed(2)}`, error);
        }
      } else if (run.staticOverlay) {
        try {
          ctx.drawImage(await loadOverlay(run.staticOverlay), 0, 0, size.width, size.height);
        } catch {
          // A frame without its overlay is still the recording.
        }
      }
      const pixels = ctx.getImageData(0, 0, size.width, size.height).data;
      await encoder.pushFrame(new Uint8Array(pixels.buffer, pixels.byteOffset, pixels.byteLength), t * 1000);
      if (audio) {
        const [first, end] = audioSliceFor(i, total, source.durationSec, audio);
        if (end > first) {
          await encoder.pushAudio(
            pcmBase64(audio.samples.subarray(first * audio.channels, end * audio.channels)),
            t * 1000,
          );
        }
      }
      run.onProgress?.(i + 1, total);
      const pct = Math.floor(((i + 1) / total) * 100);
      if (pct >= lastPct + 10) {
        lastPct = pct;
        const elapsedMs = Math.round(now() - started);
        log('progress', {
          pct,
          frame: i + 1,
          totalFrames: total,
          elapsedMs,
          msPerFrame: Math.round(elapsedMs / (i + 1)),
        });
      }
    }
    log('all frames sent — finalizing', { totalFrames: total, elapsedMs: Math.round(now() - started) });
    await encoder.finish();
  } catch (error) {
    logError('bake failed — cancelling encoder', { error: errorText(error) });
    await encoder.cancel().catch(() => undefined);
    console.error('Annotated video encode failed:', error);
    throw error;
  }
}

/** The frames of a recording: seeking a video, or the decoded frames of a GIF. */
export function openRecordingSource(path: string): Promise<FrameSource> {
  return isGifPath(path) ? openGifSource(path) : openVideoSource(path);
}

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

/**
 * Writes the recording with its annotations burnt in as an MP4 file. A GIF recording's frames
 * are painted the same way, so its export is an MP4 too. True when written, false when no
 * destination was chosen; throws on failure.
 */
export async function bakeVideoWithAnnotations(
  sourcePath: string,
  staticOverlay: string,
  defaultFileName?: string,
  fps = 30,
  renderer?: FrameRenderer,
  onProgress?: ExportProgress,
  layers?: AnnotationLayers,
  encoder: EncoderStream & Partial<LayerEncoderStream> = shellEncoder,
): Promise<boolean> {
  const isGif = isGifPath(sourcePath);
  log('bake start', { sourcePath, fps, isGif });
  const dst = await dialog.save({
    defaultPath: defaultFileName ?? `annotated_video_${Date.now()}.mp4`,
    filters: filtersFor('mp4'),
  });
  if (!dst) {
    log('bake cancelled (no destination)');
    return false;
  }
  log('destination chosen', { dst });
  if (await fs.exists(dst).catch(() => false)) await fs.remove(dst).catch(() => undefined);

  const { startOverSource, pushLayer } = encoder;
  if (layers && !isGif && startOverSource && pushLayer) {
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
  const source = await openRecordingSource(sourcePath);
  try {
    log('video metadata loaded', {
      width: source.width,
      height: source.height,
      durationSec: Math.round(source.durationSec * 1000) / 1000,
    });
    const audio = isGif ? null : await decodeRecordingAudio(sourcePath);
    log('audio decode result', {
      hasAudio: audio !== null,
      sampleRate: audio?.sampleRate ?? null,
      channels: audio?.channels ?? null,
      frames: audio?.frames ?? null,
    });
    const started = performance.now();
    await runAnnotatedEncode({ source, audio, outputPath: dst, fps, renderer, staticOverlay, onProgress, encoder });
    log('bake complete', { dst, elapsedMs: Math.round(performance.now() - started) });
    return true;
  } finally {
    source.dispose();
  }
}
