// Painting items for files: the engine's per-kind painters, so an export looks like the canvas.
import { drawItem, placed } from '../kinds';
import {
  allDrawables,
  isEffectRegion,
  isPenStroke,
  isScreenshotImage,
  isWhiteboardImage,
  type Drawable,
  type EffectRegion,
  type ItemLists,
} from '../model';
import {
  beginPaint,
  drawEffectRegion,
  isDrawableImageUrl,
  type EffectSource,
  type ImageItem,
  type PaintState,
} from '../render';
import { decodeImage } from '../../core';

/** Decoded attachments by item id; shared across calls so a video export decodes each once. */
export type DecodedImages = Map<string, HTMLImageElement>;

/** The item lists an export takes; any list may be missing. */
export type ExportItems = Partial<ItemLists>;

/** Every item, bottom first, in the order the canvas draws them. */
export function sortedItems(items: ExportItems): Drawable[] {
  return allDrawables({
    shapes: items.shapes ?? [],
    penStrokes: items.penStrokes ?? [],
    highlighterStrokes: items.highlighterStrokes ?? [],
    lineStrokes: items.lineStrokes ?? [],
    arrowStrokes: items.arrowStrokes ?? [],
    textItems: items.textItems ?? [],
    whiteboardImages: items.whiteboardImages ?? [],
    screenshotImages: items.screenshotImages ?? [],
    effectRegions: items.effectRegions ?? [],
  });
}

/**
 * Decodes the attachments whose ids the map lacks; an image that fails to decode is left out, as
 * is anything but an image data URL (records come from project files), just as on the canvas.
 * Resolves once every decode has settled.
 */
export async function preloadScreenshotImages(
  images: readonly ImageItem[],
  map: DecodedImages = new Map(),
): Promise<DecodedImages> {
  // Pictures repeated on a board (one screenshot pasted several times) are decoded once.
  const byUrl = new Map<string, ImageItem[]>();
  for (const image of images) {
    if (map.has(image.id) || !isDrawableImageUrl(image.dataUrl)) continue;
    const same = byUrl.get(image.dataUrl);
    if (same) same.push(image);
    else byUrl.set(image.dataUrl, [image]);
  }
  await Promise.all(
    [...byUrl].map(([url, users]) =>
      decodeImage(url).then(
        (decoded) => users.forEach((image) => map.set(image.id, decoded)),
        () => undefined,
      ),
    ),
  );
  return map;
}

/** One painting pass: the items and what they read. */
export interface PaintItemsOptions {
  /** Bottom first, as `sortedItems` gives them. */
  items: readonly Drawable[];
  /** What blur and pixelate sample (the screenshot for editor exports); without one, the canvas itself. */
  effectSource?: EffectSource | null;
  /** Decoded attachments by item id. */
  images?: DecodedImages | null;
  /** Which image items are drawn: screenshots attach to an editor image (the default), whiteboard images are the board's own. */
  drawImage?: (item: ImageItem) => boolean;
}

function paintEffect(run: PaintState, region: EffectRegion, source: EffectSource | null | undefined): void {
  run.settle();
  // Blur and pixelate read a given source one pixel per item unit, else what is drawn so far.
  if (source) drawEffectRegion(run.ctx, region, source, { scale: 1, offsetX: 0, offsetY: 0 });
  else drawEffectRegion(run.ctx, region);
}

/**
 * Paints sorted items onto the context in item space; the painters read sizes off their sources.
 */
export function paintItems(
  ctx: CanvasRenderingContext2D,
  { items, effectSource, images, drawImage = isScreenshotImage }: PaintItemsOptions,
): void {
  const imageSource = (item: ImageItem) => images?.get(item.id) ?? null;
  const run = beginPaint(ctx);
  try {
    for (const stored of items) {
      const item = placed(stored);
      if (isEffectRegion(item)) {
        paintEffect(run, item, effectSource);
        continue;
      }
      if (isWhiteboardImage(item) || isScreenshotImage(item)) {
        if (drawImage(item)) drawItem(ctx, item, { state: run, imageSource });
        continue;
      }
      if (isPenStroke(item) && item.isEraser) {
        // Callers paint onto a layer of its own, so this clears annotations and nothing under them.
        run.settle();
        ctx.save();
        ctx.globalCompositeOperation = 'destination-out';
        drawItem(ctx, item);
        ctx.restore();
        continue;
      }
      drawItem(ctx, item, { state: run });
    }
  } finally {
    run.end();
  }
}
