// Annotated images as data URLs: a screenshot with its items and a whole whiteboard.
import { getIndexBounds } from '../../engine/kinds';
import { isPenStroke, isWhiteboardImage, type Drawable } from '../../engine/model';
import { canvasDataUrl, decodeImage, imageSize, makeWorkCanvas } from '../../core';
import { drawWatermark, type WatermarkSettings } from '../watermark';
import { paintItems, paintLayer, preloadScreenshotImages, sortedItems, type ExportItems } from '../../engine/export';

export type ExportFormat = 'png' | 'jpeg';

/** JPEG quality of an editor image export. */
export const EXPORT_JPEG_QUALITY = 0.9;
/** Clear space around a whiteboard's items, in item units. */
export const WHITEBOARD_MARGIN = 40;
export const WHITEBOARD_BACKGROUND = '#FFFFFF';
/** Past these a canvas stays blank or fails in the web view: a board this large is drawn smaller. */
export const MAX_EXPORT_SIDE = 16384;
export const MAX_EXPORT_PIXELS = 100_000_000;

/** The pixel ratio asked for, lowered where the image would pass the canvas limits. */
export function fittedRatio(width: number, height: number, ratio: number): number {
  const bySide = MAX_EXPORT_SIDE / Math.max(width, height);
  const byArea = Math.sqrt(MAX_EXPORT_PIXELS / (width * height));
  return Math.min(ratio, bySide, byArea);
}

/** A screenshot export: the image, its items and how the file is written. */
interface ImageExport {
  /** The screenshot as a data URL. */
  image: string;
  items: ExportItems;
  format?: ExportFormat;
  watermarkSettings?: WatermarkSettings | null;
  watermarkApplied?: boolean;
}

/**
 * The screenshot with its items painted over it. Items go onto a layer of their own first, so an
 * eraser pen clears earlier annotations but never the screenshot, and blur and pixelate sample the
 * screenshot alone. With the watermark applied the pattern covers only pixels that exist.
 */
export async function exportImageWithShapes({
  image: imageDataUrl,
  items,
  format = 'png',
  watermarkSettings,
  watermarkApplied,
}: ImageExport): Promise<string> {
  const image = await decodeImage(imageDataUrl, 'Failed to load image');
  const { width, height } = imageSize(image);
  const base = makeWorkCanvas(width, height, 'Failed to get canvas context');
  base.ctx.drawImage(image, 0, 0);
  const overlay = makeWorkCanvas(width, height, 'Failed to get overlay canvas context');
  await paintLayer(overlay.ctx, { items, effectSource: base.canvas });
  base.ctx.drawImage(overlay.canvas, 0, 0);
  if (watermarkApplied && watermarkSettings) {
    base.ctx.globalCompositeOperation = 'source-atop';
    drawWatermark(base.ctx, width, height, watermarkSettings);
    base.ctx.globalCompositeOperation = 'source-over';
  }
  return format === 'jpeg' ? canvasDataUrl(base.canvas, 'image/jpeg', EXPORT_JPEG_QUALITY) : canvasDataUrl(base.canvas);
}

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * The box around every item that has an area, as drawn (turned items by their turned box, so a
 * rotated shape is not cut at the margin); null when none has.
 */
export function whiteboardBounds(items: readonly Drawable[]): Box | null {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const item of items) {
    const box = getIndexBounds(item);
    if (!box || !(box.width > 0) || !(box.height > 0)) continue;
    x0 = Math.min(x0, box.x);
    y0 = Math.min(y0, box.y);
    x1 = Math.max(x1, box.x + box.width);
    y1 = Math.max(y1, box.y + box.height);
  }
  return x1 > x0 && y1 > y0 ? { x: x0, y: y0, width: x1 - x0, height: y1 - y0 } : null;
}

/** A whiteboard export: its items, its watermark, and pixels per item unit. */
interface WhiteboardExport {
  items: ExportItems;
  watermarkSettings?: WatermarkSettings | null;
  pixelRatio?: number;
}

/**
 * A whole whiteboard on white, with a margin, at `pixelRatio` pixels per item unit; null when no
 * item has an area. The watermark for whiteboards covers the whole image, margin included.
 */
export async function exportWhiteboardAsImage({
  items: lists,
  watermarkSettings,
  pixelRatio = 2,
}: WhiteboardExport): Promise<string | null> {
  const items = sortedItems(lists);
  const bounds = whiteboardBounds(items);
  if (!bounds) return null;
  const asked = pixelRatio > 0 && Number.isFinite(pixelRatio) ? pixelRatio : 2;
  const ratio = fittedRatio(bounds.width + 2 * WHITEBOARD_MARGIN, bounds.height + 2 * WHITEBOARD_MARGIN, asked);
  const width = Math.max(1, Math.floor((bounds.width + 2 * WHITEBOARD_MARGIN) * ratio));
  const height = Math.max(1, Math.floor((bounds.height + 2 * WHITEBOARD_MARGIN) * ratio));
  const { canvas, ctx } = makeWorkCanvas(width, height, 'Failed to get canvas context');
  ctx.fillStyle = WHITEBOARD_BACKGROUND;
  ctx.fillRect(0, 0, width, height);
  // With an eraser the items go onto a clear layer first, as on the board's own canvas over its
  // white page: an eraser clears what lies below it down to the page. Without one they are drawn
  // on the page at once, which spares a second full-size canvas: effects read the board drawn so
  // far, and over a solid page blurring the layer and then laying it on the page gives the same
  // pixels as blurring the page.
  const erases = items.some((item) => isPenStroke(item) && item.isEraser);
  const layer = erases ? makeWorkCanvas(width, height, 'Failed to get canvas context') : { canvas, ctx };
  layer.ctx.save();
  layer.ctx.scale(ratio, ratio);
  layer.ctx.translate(WHITEBOARD_MARGIN - bounds.x, WHITEBOARD_MARGIN - bounds.y);
  const decoded = await preloadScreenshotImages(lists.whiteboardImages ?? []);
  paintItems(layer.ctx, { items, images: decoded, drawImage: isWhiteboardImage });
  layer.ctx.restore();
  if (erases) ctx.drawImage(layer.canvas, 0, 0);
  if (watermarkSettings?.whiteboardEnabled) {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    drawWatermark(ctx, width, height, watermarkSettings);
  }
  return canvasDataUrl(canvas);
}
