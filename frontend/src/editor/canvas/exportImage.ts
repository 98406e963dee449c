// The editor's picture at the screenshot's own size: the screenshot, the annotations on a layer of
// their own (an eraser clears annotations, never the screenshot), the watermark over painted
// pixels only, the spotlights' dimming, then the magnifier insets, in the order the canvas shows
// them. No selection aid is ever part of it.
import { allDrawables, type Spotlight, type ZoomInset } from '../../engine/model';
import type { ItemLists } from '../../engine/model';
import { drawSpotlightDimming } from '../../engine/render/spotlight';
import { drawZoomInsets } from '../../engine/render/zoomInset';
import type { EffectSource } from '../../engine/render';
import { canvasDataUrl, makeWorkCanvas } from '../../core';
import { paintItems, type DecodedImages } from '../../engine/export';
import { drawWatermark, type WatermarkSettings } from '../watermark';

const CANVAS_EXPORT_JPEG_QUALITY = 0.92;

interface EditorPicture {
  screenshot: EffectSource;
  width: number;
  height: number;
  lists: ItemLists;
  spotlights: readonly Spotlight[];
  zooms: readonly ZoomInset[];
  /** Decoded attachments by item id. */
  images?: DecodedImages | null;
  watermark?: WatermarkSettings | null;
}

export function renderEditorPicture(p: EditorPicture): HTMLCanvasElement {
  const base = makeWorkCanvas(p.width, p.height);
  base.ctx.drawImage(p.screenshot, 0, 0, p.width, p.height);
  const layer = makeWorkCanvas(p.width, p.height);
  paintItems(layer.ctx, { items: allDrawables(p.lists), effectSource: p.screenshot, images: p.images });
  base.ctx.drawImage(layer.canvas, 0, 0);
  if (p.watermark) {
    base.ctx.save();
    base.ctx.globalCompositeOperation = 'source-atop';
    drawWatermark(base.ctx, p.width, p.height, p.watermark);
    base.ctx.restore();
  }
  if (p.spotlights.some((s) => s.width > 0 && s.height > 0))
    drawSpotlightDimming(base.ctx, p.spotlights, { x: 0, y: 0, width: p.width, height: p.height });
  if (p.zooms.length > 0) drawZoomInsets(base.ctx, p.zooms);
  return base.canvas;
}

export function exportEditorPicture(p: EditorPicture, format: 'png' | 'jpeg'): string {
  const canvas = renderEditorPicture(p);
  return format === 'jpeg'
    ? canvasDataUrl(canvas, 'image/jpeg', CANVAS_EXPORT_JPEG_QUALITY)
    : canvasDataUrl(canvas, 'image/png');
}
