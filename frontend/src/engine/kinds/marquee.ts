import { boxesTouch, boxOfPoints, type Box } from '../geometry/rect';
import {
  isHighlighterStroke,
  isScreenshotImage,
  isShapeItem,
  isWhiteboardImage,
  type Drawable,
  type Spotlight,
  type ZoomInset,
} from '../model';
import { getDrawableBounds } from './dispatch';

/** A marquee must be larger than this on one side, in item units, to select anything. */
export const MARQUEE_MIN_SIZE = 5;

export interface MarqueeResult {
  items: Drawable[];
  spotlights: Spotlight[];
  zooms: ZoomInset[];
}

function marqueeBox(item: Drawable): Box | null {
  if (isShapeItem(item) || isWhiteboardImage(item) || isScreenshotImage(item)) {
    return { x: item.x, y: item.y, width: item.width, height: item.height };
  }
  // Highlighters are caught by their points, not their wide stroke.
  if (isHighlighterStroke(item)) return boxOfPoints(item.points ?? []);
  return getDrawableBounds(item);
}

const normalise = (r: Box): Box => ({
  x: Math.min(r.x, r.x + r.width),
  y: Math.min(r.y, r.y + r.height),
  width: Math.abs(r.width),
  height: Math.abs(r.height),
});

/** What a marquee catches: every item, spotlight and inset whose box touches it. */
export function marqueeSelect(
  rect: Box,
  drawables: readonly Drawable[],
  spotlights: readonly Spotlight[] = [],
  zooms: readonly ZoomInset[] = [],
): MarqueeResult {
  const r = normalise(rect);
  if (r.width <= MARQUEE_MIN_SIZE && r.height <= MARQUEE_MIN_SIZE) return { items: [], spotlights: [], zooms: [] };
  return {
    items: drawables.filter((item) => {
      const box = marqueeBox(item);
      return box !== null && boxesTouch(normalise(box), r);
    }),
    spotlights: spotlights.filter((s) => boxesTouch(normalise(s), r)),
    zooms: zooms.filter((z) => boxesTouch(normalise(z.displayRect), r)),
  };
}
