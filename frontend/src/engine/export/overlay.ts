// The items alone on a transparent image: one frame of an annotated video export, and the item
// layer of an image export.
import { canvasDataUrl, makeWorkCanvas } from '../../core';
import type { EffectRegion, ScreenshotImage, WhiteboardImage } from '../model';
import type { EffectSource } from '../render';
import { paintItems, preloadScreenshotImages, sortedItems, type DecodedImages, type ExportItems } from './paint';

/** The items alone on a transparent canvas, as PNG: one frame of an annotated video export. */
async function exportOverlayItems(
  width: number,
  height: number,
  items: ExportItems,
  effectSource?: EffectSource | null,
  preloaded?: DecodedImages | null,
): Promise<string> {
  const { canvas, ctx } = makeWorkCanvas(width, height, 'Failed to get canvas context');
  await paintLayer(ctx, width, height, items, effectSource, preloaded);
  return canvasDataUrl(canvas);
}

/** `exportOverlayItems` with the lists one by one, as its callers pass them. */
export function exportAnnotationsAsOverlay(
  width: number,
  height: number,
  shapes: ExportItems['shapes'],
  penStrokes: ExportItems['penStrokes'],
  highlighterStrokes: ExportItems['highlighterStrokes'],
  lineStrokes: ExportItems['lineStrokes'],
  arrowStrokes: ExportItems['arrowStrokes'],
  textItems: ExportItems['textItems'],
  whiteboardImages: readonly WhiteboardImage[] = [],
  effectRegions: readonly EffectRegion[] = [],
  screenshotImages: readonly ScreenshotImage[] = [],
  effectSource?: EffectSource | null,
  preloaded?: DecodedImages | null,
): Promise<string> {
  const items = { shapes, penStrokes, highlighterStrokes, lineStrokes, arrowStrokes, textItems };
  return exportOverlayItems(
    width,
    height,
    { ...items, whiteboardImages, effectRegions, screenshotImages },
    effectSource,
    preloaded,
  );
}

/** Editor items in stacking order onto a layer of their own, with the screenshot attachments
 *  decoded first (those in `preloaded` are reused, so a video's frames decode them once). */
export async function paintLayer(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  items: ExportItems,
  effectSource: EffectSource | null | undefined,
  preloaded: DecodedImages | null | undefined,
): Promise<void> {
  const decoded = await preloadScreenshotImages(items.screenshotImages ?? [], preloaded ?? new Map());
  paintItems(ctx, sortedItems(items), width, height, effectSource, decoded);
}
