// The bitmap of a magnifier inset: the enlarged area in a framed card.
import type { Rect, ZoomInset } from '../model';
import { placeZoomInset, ZOOM_LOOK, zoomInsetSize, type ZoomVariant } from '../geometry/zoomInset';
import { makeCanvas, type AnyCanvas } from './canvas2d';
import { theme } from '../../theme/tokens';

const CARD_BACKGROUND = '#FFFFFF';
const FRAME_COLOUR = theme.color.accent;
const FRAME_WIDTH = 5;
const FRAME_DASH = [14, 10];
const CARD_FRAME_GAP = 10;
const MAGNIFIER_FRAME_INSET = 2.5;

const roundRect = (
  ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D,
  x: number,
  y: number,
  w: number,
  h: number,
  r: number,
) => {
  ctx.beginPath();
  ctx.roundRect(x, y, w, h, Math.max(0, Math.min(r, w / 2, h / 2)));
};

/** The inset's canvas, or null without a 2D context. `sourceScale`: source pixels per item unit. */
export function buildZoomInsetBitmap(
  source: CanvasImageSource,
  sourceRect: Rect,
  sourceScale: number,
  variant: ZoomVariant,
  scale: number,
): AnyCanvas | null {
  const size = zoomInsetSize(sourceRect, scale, variant);
  const { padding, radius } = ZOOM_LOOK[variant];
  const made = makeCanvas(size.width, size.height);
  if (!made) return null;
  const ctx = made.ctx;
  const { width: iw, height: ih } = size.image;
  if (variant === 'card') {
    ctx.save();
    ctx.shadowColor = 'rgba(0, 0, 0, 0.28)';
    ctx.shadowBlur = 18;
    ctx.shadowOffsetY = 6;
    ctx.fillStyle = CARD_BACKGROUND;
    roundRect(ctx, padding, padding, iw, ih, radius);
    ctx.fill();
    ctx.restore();
  }
  ctx.save();
  roundRect(ctx, padding, padding, iw, ih, radius);
  ctx.clip();
  ctx.imageSmoothingEnabled = true;
  ctx.imageSmoothingQuality = 'high';
  try {
    ctx.drawImage(
      source,
      sourceRect.x * sourceScale,
      sourceRect.y * sourceScale,
      sourceRect.width * sourceScale,
      sourceRect.height * sourceScale,
      padding,
      padding,
      iw,
      ih,
    );
  } catch {
    // A source that cannot be drawn leaves the card empty.
  }
  ctx.restore();
  ctx.save();
  ctx.strokeStyle = FRAME_COLOUR;
  ctx.lineWidth = FRAME_WIDTH;
  ctx.setLineDash(FRAME_DASH);
  if (variant === 'card') {
    roundRect(
      ctx,
      padding - CARD_FRAME_GAP,
      padding - CARD_FRAME_GAP,
      iw + 2 * CARD_FRAME_GAP,
      ih + 2 * CARD_FRAME_GAP,
      radius + FRAME_WIDTH,
    );
  } else {
    const e = MAGNIFIER_FRAME_INSET;
    roundRect(ctx, e, e, size.width - 2 * e, size.height - 2 * e, radius);
  }
  ctx.stroke();
  ctx.restore();
  return made.canvas;
}

/** A new inset record; the caller adds it to the store (`addZoom`). */
export function createZoomInset(
  id: string,
  bitmap: AnyCanvas,
  sourceRect: Rect,
  surface: { width: number; height: number },
): ZoomInset {
  return {
    id,
    sourceRect,
    displayRect: placeZoomInset(sourceRect, { width: bitmap.width, height: bitmap.height }, surface),
    bitmap,
  };
}

/** Draws every inset at its display rectangle. */
export function drawZoomInsets(ctx: CanvasRenderingContext2D, zooms: readonly ZoomInset[]): void {
  for (const zoom of zooms) {
    if (!zoom.bitmap) continue;
    const r = zoom.displayRect;
    ctx.drawImage(zoom.bitmap, r.x, r.y, r.width, r.height);
  }
}
