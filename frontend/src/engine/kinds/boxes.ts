// Index boxes shared by the kinds that turn about a centre.
import { boxOfPoints, rotatedBox, type Box } from '../geometry/rect';
import type { StrokePoint } from '../model';

/** A box turned about its centre (or `centre`), as an axis-aligned box; negative sizes made positive. */
export function turnedBox(box: Box | null, rotation: number | undefined, centreOf?: Box | null): Box | null {
  if (!box) return null;
  let out = box;
  if (rotation) {
    const c = centreOf ?? box;
    out = rotatedBox(box, rotation, { x: c.x + c.width / 2, y: c.y + c.height / 2 });
  }
  if (out.width < 0 || out.height < 0) {
    out = {
      x: Math.min(out.x, out.x + out.width),
      y: Math.min(out.y, out.y + out.height),
      width: Math.abs(out.width),
      height: Math.abs(out.height),
    };
  }
  return out;
}

/** Pen strokes turn about the centre of their points, not of their widened box. */
export const pointsBox = (points: readonly StrokePoint[] | undefined): Box | null => boxOfPoints(points ?? []);

/** Moving helpers for the three ways records hold their place: a box, two ends, a point list. */
export const moveBox = <T extends { readonly x: number; readonly y: number }>(item: T, dx: number, dy: number): T => ({
  ...item,
  x: item.x + dx,
  y: item.y + dy,
});

export const moveEnds = <
  T extends { readonly startX: number; readonly startY: number; readonly endX: number; readonly endY: number },
>(
  item: T,
  dx: number,
  dy: number,
): T => ({ ...item, startX: item.startX + dx, startY: item.startY + dy, endX: item.endX + dx, endY: item.endY + dy });

export const movePoints = <T extends { readonly points: readonly StrokePoint[] }>(
  item: T,
  dx: number,
  dy: number,
): T => ({
  ...item,
  points: item.points.map((p) => ({ ...p, x: p.x + dx, y: p.y + dy })),
});
