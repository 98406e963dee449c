// Sizes and placement of magnifier insets.
import type { Rect } from '../model';

/** Neither side of a magnified area may be shorter than this, in item units. */
export const ZOOM_MIN_SOURCE = 12;
/** An inset shows its area this many times larger. */
export const ZOOM_INSET_SCALE = 2;

export type ZoomVariant = 'card' | 'magnifier';

export const ZOOM_LOOK: Record<ZoomVariant, { padding: number; radius: number }> = {
  card: { padding: 28, radius: 16 },
  magnifier: { padding: 5, radius: 10 },
};

/** The canvas of an inset of `source` at `scale`: the image r plus the padding on each side. */
export function zoomInsetSize(
  source: Rect,
  scale: number,
  variant: ZoomVariant,
): { image: { width: number; height: number }; width: number; height: number } {
  const image = { width: Math.round(source.width * scale), height: Math.round(source.height * scale) };
  const pad = ZOOM_LOOK[variant].padding;
  return { image, width: image.width + 2 * pad, height: image.height + 2 * pad };
}

/** The marquee clamped to the surface, or null when a side is under the minimum. */
export function zoomSourceFromMarquee(m: Rect, surface: { width: number; height: number }): Rect | null {
  const x0 = Math.min(m.x, m.x + m.width);
  const y0 = Math.min(m.y, m.y + m.height);
  const x = Math.max(0, Math.min(surface.width, x0));
  const y = Math.max(0, Math.min(surface.height, y0));
  const width = Math.max(0, Math.min(Math.abs(m.width) - (x - x0), surface.width - x));
  const height = Math.max(0, Math.min(Math.abs(m.height) - (y - y0), surface.height - y));
  if (width < ZOOM_MIN_SOURCE || height < ZOOM_MIN_SOURCE) return null;
  return { x, y, width, height };
}

/** Where an inset of the size goes: centred on the source, kept inside the surface where it fits. */
export function placeZoomInset(
  source: Rect,
  size: { width: number; height: number },
  surface: { width: number; height: number },
): Rect {
  const clamp = (v: number, room: number) => Math.max(Math.min(0, room), Math.min(Math.max(0, room), v));
  return {
    x: clamp(source.x + source.width / 2 - size.width / 2, surface.width - size.width),
    y: clamp(source.y + source.height / 2 - size.height / 2, surface.height - size.height),
    width: size.width,
    height: size.height,
  };
}

const holds = (r: Rect, p: { x: number; y: number }) =>
  p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;

/** The inset shown at p, edges inclusive; later insets are drawn over earlier ones and win. */
export function zoomInsetAt<Z extends { displayRect: Rect }>(
  zooms: readonly Z[],
  p: { x: number; y: number },
): Z | null {
  for (let i = zooms.length - 1; i >= 0; i--) if (holds(zooms[i].displayRect, p)) return zooms[i];
  return null;
}

/** Both rectangles of an inset moved by (dx, dy): the inset keeps showing what lies under it. */
export function shiftZoomRects(
  zoom: { sourceRect: Rect; displayRect: Rect },
  dx: number,
  dy: number,
): { sourceRect: Rect; displayRect: Rect } {
  const shift = (r: Rect): Rect => ({ x: r.x + dx, y: r.y + dy, width: r.width, height: r.height });
  return { sourceRect: shift(zoom.sourceRect), displayRect: shift(zoom.displayRect) };
}
