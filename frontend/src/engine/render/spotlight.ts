// The dimming of spotlights: the visible area darkened except for one hole per spotlight.
import type { Box } from '../geometry/rect';
import type { Spotlight } from '../model';

/** Rounded-rectangle holes round their corners by at most this much. */
const HOLE_CORNER_RADIUS = 14;

export function traceSpotlightHole(path: Path2D | CanvasRenderingContext2D, s: Spotlight): void {
  const { x, y, width: w, height: h } = s;
  const cy = y + h / 2;
  switch (s.shape) {
    case 'circle':
      path.moveTo(x + w, cy);
      path.ellipse(x + w / 2, cy, w / 2, h / 2, 0, 0, Math.PI * 2);
      return;
    case 'triangle':
      path.moveTo(x + w / 2, y);
      path.lineTo(x + w, y + h);
      path.lineTo(x, y + h);
      path.closePath();
      return;
    case 'hexagon':
      path.moveTo(x + w / 4, y);
      path.lineTo(x + (3 * w) / 4, y);
      path.lineTo(x + w, cy);
      path.lineTo(x + (3 * w) / 4, y + h);
      path.lineTo(x + w / 4, y + h);
      path.lineTo(x, cy);
      path.closePath();
      return;
    default:
      path.roundRect(x, y, w, h, Math.min(HOLE_CORNER_RADIUS, w / 2, h / 2));
  }
}

/**
 * Dims `area` with black at the first spotlight's strength, leaving the holes clear; filled by
 * the even-odd rule, so where two holes overlap the area is dimmed again.
 */
export function drawSpotlightDimming(ctx: CanvasRenderingContext2D, spotlights: readonly Spotlight[], area: Box): void {
  const holes = spotlights.filter((s) => s.width > 0 && s.height > 0);
  if (holes.length === 0) return;
  const a = Math.max(0, Math.min(100, holes[0].dimOpacity)) / 100;
  const path = new Path2D();
  path.rect(area.x, area.y, area.width, area.height);
  for (const hole of holes) traceSpotlightHole(path, hole);
  ctx.save();
  ctx.fillStyle = `rgba(0, 0, 0, ${a})`;
  ctx.fill(path, 'evenodd');
  ctx.restore();
}
