// The two recording entries of the editor's export menu: the annotated export with its frame
// renderer, and saving the original file.
import type { DecodedImages, ExportItems } from '../engine/export';
import { exportAnnotationsAsOverlay, paintItems, preloadScreenshotImages, sortedItems } from '../engine/export';
import { frontendLogger } from '../core';
import { EDITOR_LIST_KEYS, type EditorListKey } from '../engine/kinds';
import { mapLists, type Drawable } from '../engine/model';
import type { ItemTiming } from './timing';
import { bakeVideoWithAnnotations, saveVideoToPath, type AnnotationLayers, type FrameRenderer } from './export';

type TimedLists = Pick<Required<ExportItems>, EditorListKey>;
type TimingTable = ReadonlyMap<string, ItemTiming>;

/** An item without a timing shows on every frame. */
export function visibleLists(lists: TimedLists, timings: TimingTable, t: number): TimedLists | null {
  const shown = (item: Drawable) => {
    const timing = timings.get(item.id);
    return !timing || (timing.start <= t && t < timing.start + timing.duration);
  };
  const out = mapLists(lists, EDITOR_LIST_KEYS, (list) => list.filter(shown));
  return EDITOR_LIST_KEYS.some((key) => out[key].length > 0) ? out : null;
}

type OverlayPainter = typeof exportAnnotationsAsOverlay;

/** Per frame, the visible items alone on a transparent image of the project's size. */
export function createTimedFrameRenderer(
  lists: TimedLists,
  timings: TimingTable,
  size: { width: number; height: number },
  preloaded: DecodedImages,
  paint: OverlayPainter = exportAnnotationsAsOverlay,
): FrameRenderer {
  return async (t, canvas) => {
    const v = visibleLists(lists, timings, t);
    if (!v) return null;
    return paint({
      width: size.width,
      height: size.height,
      items: { ...v, whiteboardImages: [] },
      effectSource: canvas,
      preloaded,
    });
  };
}

/**
 * The visible items per frame time, painted straight onto the export's layer canvas with the
 * engine's painters (scaled from the project's size to the layer's); blur and pixelate sample the
 * recording's picture, drawn into item space.
 */
export function createTimedLayers(
  lists: TimedLists,
  timings: TimingTable,
  size: { width: number; height: number },
  preloaded: DecodedImages,
): AnnotationLayers {
  let effectCanvas: HTMLCanvasElement | null = null;
  return {
    keyAt(t) {
      const v = visibleLists(lists, timings, t);
      if (!v) return null;
      return EDITOR_LIST_KEYS.map((key) => v[key].map((item) => item.id).join(',')).join('|');
    },
    readsFrame: (t) => (visibleLists(lists, timings, t)?.effectRegions.length ?? 0) > 0,
    paint(t, ctx, width, height, frame) {
      const v = visibleLists(lists, timings, t);
      if (!v) return;
      let source: HTMLCanvasElement | null = null;
      if (frame) {
        effectCanvas ??= document.createElement('canvas');
        effectCanvas.width = size.width;
        effectCanvas.height = size.height;
        effectCanvas.getContext('2d')?.drawImage(frame, 0, 0, size.width, size.height);
        source = effectCanvas;
      }
      ctx.save();
      ctx.scale(width / size.width, height / size.height);
      paintItems(ctx, { items: sortedItems({ ...v, whiteboardImages: [] }), effectSource: source, images: preloaded });
      ctx.restore();
    },
  };
}

interface RecordingExportInputs {
  filePath: string;
  fps: number | null;
  timings: TimingTable;
  lists: TimedLists;
  /** The editor image's size (the recording's first frame), if known. */
  imageSize: { width: number; height: number } | null;
  showNotice: (message: string, variant?: 'info' | 'error') => void;
  bake?: typeof bakeVideoWithAnnotations;
}

const log = (message: string, data?: unknown) => frontendLogger.scoped('video.export', 'info', message, data);

export async function exportAnnotatedRecording(inputs: RecordingExportInputs): Promise<void> {
  const { filePath, showNotice } = inputs;
  const fps = inputs.fps || 30;
  log('export requested', {
    filePath,
    fps,
    videoWidth: inputs.imageSize?.width ?? null,
    videoHeight: inputs.imageSize?.height ?? null,
  });
  try {
    const size = inputs.imageSize ?? { width: 1280, height: 720 };
    const preloaded = await preloadScreenshotImages(inputs.lists.screenshotImages);
    const renderer = createTimedFrameRenderer(inputs.lists, inputs.timings, size, preloaded);
    const layers = createTimedLayers(inputs.lists, inputs.timings, size, preloaded);
    let shown = -1;
    const progress = (done: number, total: number) => {
      const pct = Math.floor((done / total) * 100);
      if (pct !== shown && pct % 2 === 0) {
        shown = pct;
        showNotice(`Exporting annotated video… ${pct}%`);
      }
    };
    const written = await (inputs.bake ?? bakeVideoWithAnnotations)({
      sourcePath: filePath,
      staticOverlay: '',
      fps,
      renderer,
      layers,
      onProgress: progress,
      // Only once the save dialog has closed with a place: before that nothing is being exported.
      onStarted: () => showNotice('Exporting annotated video…'),
    });
    if (written) {
      log('export succeeded');
      showNotice('Video exported with annotations.');
    } else {
      log('export cancelled by user');
      showNotice('Export cancelled.');
    }
  } catch (error) {
    console.error('Bake video failed:', error);
    frontendLogger.scoped('video.export', 'error', 'export threw', { error: String(error) });
    showNotice(`Could not export video: ${error instanceof Error ? error.message : String(error)}`, 'error');
  }
}

export async function saveOriginalRecording(
  filePath: string,
  showNotice: RecordingExportInputs['showNotice'],
  save: typeof saveVideoToPath = saveVideoToPath,
): Promise<void> {
  try {
    if (await save(filePath)) showNotice('Recording saved.');
  } catch (error) {
    console.error('Save recording failed:', error);
    showNotice('Could not save recording.', 'error');
  }
}
