import { boxOfPoints, growBox, type Box } from '../geometry/rect';
import type { Point } from '../geometry/vec';
import { isArrowStroke, isEffectRegion, isHighlighterStroke, isLineStroke, isPenStroke, isTextItem, type ArrowStroke, type Drawable } from '../model';
import { arrowRoute } from './arrowGeometry';
import { headMetrics } from './arrowHeads';
import { getTextItemBounds } from './text';

/** The rear corners of a head whose tip is at `tip`, pointing from `from`. */
function headCorners(tip: Point, from: Point, length: number, width: number): Point[] {
  const theta = Math.atan2(tip.y - from.y, tip.x - from.x);
  const bx = tip.x - Math.cos(theta) * length;
  const by = tip.y - Math.sin(theta) * length;
  const px = -Math.sin(theta) * (width / 2);
  const py = Math.cos(theta) * (width / 2);
  return [
    { x: bx + px, y: by + py },
    { x: bx - px, y: by - py },
  ];
}

export function arrowBounds(arrow: ArrowStroke): Box | null {
  const route = arrowRoute(arrow);
  if (route.length < 2) return null;
  const { length, width } = headMetrics(arrow.headType, arrow.width);
  const points = route.slice();
  const n = route.length;
  points.push(...headCorners(route[n - 1], route[n - 2], length, width));
  // A head at the start reaches as far sideways as the one at the end.
  if (arrow.doubleEnded) points.push(...headCorners(route[0], route[1], length, width));
  const box = boxOfPoints(points);
  return box && growBox(box, arrow.width / 2);
}

/** Each kind's axis-aligned box in item units, unrotated; null when it has none. */
export function getDrawableBounds(item: Drawable): Box | null {
  if (isPenStroke(item)) {
    const box = boxOfPoints(item.points ?? []);
    return box ? growBox(box, item.width / 2) : { x: 0, y: 0, width: 0, height: 0 };
  }
  if (isHighlighterStroke(item)) {
    const box = boxOfPoints(item.points ?? []);
    return box && growBox(box, item.width / 2);
  }
  if (isLineStroke(item)) {
    const box = boxOfPoints([
      { x: item.startX, y: item.startY },
      { x: item.endX, y: item.endY },
    ]) as Box;
    return growBox(box, item.width / 2);
  }
  if (isArrowStroke(item)) return arrowBounds(item);
  if (isTextItem(item)) return getTextItemBounds(item);
  if (isEffectRegion(item)) {
    const box = boxOfPoints(item.points ?? []);
    return box && growBox(box, item.strokeWidth / 2);
  }
  // Shapes, images and attached screenshots: their box.
  const box = item as Partial<Box>;
  if (typeof box.x !== 'number' || typeof box.y !== 'number' || typeof box.width !== 'number' || typeof box.height !== 'number') {
    return null;
  }
  return { x: box.x, y: box.y, width: box.width, height: box.height };
}
