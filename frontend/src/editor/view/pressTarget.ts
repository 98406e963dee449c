// Which presses on the image belong to the drawing: text recognised under an annotation must not
// take the press that selects or moves the annotation.
import { getItemAtPoint } from '../../engine/kinds';
import type { Drawable, Spotlight, ZoomInset } from '../../engine/model';

interface Overlays {
  spotlights: readonly Spotlight[];
  zooms: readonly ZoomInset[];
}

const inside = (r: { x: number; y: number; width: number; height: number }, x: number, y: number) =>
  x >= r.x && x <= r.x + r.width && y >= r.y && y <= r.y + r.height;

/**
 * Whether image point (x, y) lies on something drawn over the screenshot: an item other than an
 * attached picture (whose own text is recognised), a magnifier inset or a spotlight. `viewScale`
 * is screen pixels per image pixel, which sets the reach around thin strokes.
 */
export function annotationAt(
  drawables: readonly Drawable[],
  overlays: Overlays,
  x: number,
  y: number,
  viewScale: number,
): boolean {
  if (overlays.zooms.some((z) => z.bitmap && inside(z.displayRect, x, y))) return true;
  if (overlays.spotlights.some((s) => s.width > 0 && s.height > 0 && inside(s, x, y))) return true;
  const hit = getItemAtPoint(x, y, { drawables, viewScale, tool: 'select', surface: 'editor' });
  return hit !== null && hit.item.type !== 'screenshot-image';
}
