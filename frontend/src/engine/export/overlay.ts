// The items alone on a transparent image: one frame of an annotated video export, and the item
// layer of an image export.
import { canvasDataUrl, makeWorkCanvas } from '../../core';
import type { EffectSource } from '../render';
import { paintItems, preloadScreenshotImages, sortedItems, type DecodedImages, type ExportItems } from './paint';

/** One transparent overlay: its size, its items, and what blur and pixelate sample. */
interface OverlayExport {
  width: number;
  height: number;
  items: ExportItems;
  effectSource?: EffectSource | null;
  /** Screenshot attachments already decoded, reused so a video's frames decode them once. */
  preloaded?: DecodedImages | null;
}

/** The items alone on a transparent canvas, as PNG: one frame of an annotated video export. */
export async function exportAnnotationsAsOverlay({
  width,
  height,
  items,
  effectSource,
  preloaded,
}: OverlayExport): Promise<string> {
  const { canvas, ctx } = makeWorkCanvas(width, height, 'Failed to get canvas context');
  await paintLayer(ctx, { items, effectSource, preloaded });
  return canvasDataUrl(canvas);
}

/** Editor items in stacking order onto a layer of their own, with the screenshot attachments
 *  decoded first (those in `preloaded` are reused, so a video's frames decode them once). */
export async function paintLayer(
  ctx: CanvasRenderingContext2D,
  { items, effectSource, preloaded }: Pick<OverlayExport, 'items' | 'effectSource' | 'preloaded'>,
): Promise<void> {
  const decoded = await preloadScreenshotImages(items.screenshotImages ?? [], preloaded ?? new Map());
  paintItems(ctx, { items: sortedItems(items), effectSource, images: decoded });
}
