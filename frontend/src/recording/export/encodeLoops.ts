// The two export loops: over a recording the back end reads (the page sends the annotation
// layers where they change) and over frames the page paints whole (picture, annotations, sound).
import { audioSliceFor, pcmBase64, type DecodedAudio } from './audio';
import type { EncoderStream, LayerEncoderStream } from './bridge';
import { loadImage, openVideoSource, pageCanvas, type FrameSource } from './frameSources';
import { errorText, log, logError } from './log';
import { packLayerTiles } from './tiles';

/** Called per frame with its time and the canvas it was painted on; a PNG data URL or null. */
export type FrameRenderer = (t: number, canvas: HTMLCanvasElement) => Promise<string | null>;
export type ExportProgress = (done: number, total: number) => void;

const MAX_EXPORT_FPS = 60;
/** Frames one push may stand for when the back end reads the recording: half a second at 30 fps. */
const FRAMES_PER_PUSH = 15;

export const clampExportFps = (fps: number): number =>
  Math.min(MAX_EXPORT_FPS, Math.max(1, Number.isFinite(fps) ? fps : 1));

export const exportFrameCount = (durationSec: number, fps: number): number =>
  Math.max(1, Math.round(durationSec * clampExportFps(fps)));

/** The annotations of an export over a recording the back end reads itself. */
export interface AnnotationLayers {
  /** Equal keys at two times give equal layers; null when nothing shows. */
  keyAt(t: number): string | null;
  /** Whether the layer at t reads the picture under it (blur, pixelate). */
  readsFrame(t: number): boolean;
  /** Paints the layer at t over a cleared context; `frame` is the recording's picture at t when it reads one. */
  paint(t: number, ctx: CanvasRenderingContext2D, width: number, height: number, frame: CanvasImageSource | null): void;
}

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

    // An animation keeps its own frames and their times; a video is sampled at the export's rate.
    const own = size.frameTimes && size.frameTimes.length > 0 ? size.frameTimes : null;
    const total = own ? own.length : exportFrameCount(size.durationSec, args.fps);
    const timeOf = own ? (i: number) => own[i] : (i: number) => (i / total) * size.durationSec;
    const stepMs = own ? 0 : (size.durationSec / total) * 1000;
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
      // An animation's pictures stay in the back end: its effects paint without them.
      const readsFrame = !own && key !== null && layers.readsFrame(t);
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
