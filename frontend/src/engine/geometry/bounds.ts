// The box each kind of item covers, unrotated, in item units.
import type { ArrowStroke, EffectRegion, HighlighterStroke, LineStroke, PenStroke } from '../model';
import { arrowRoute } from './arrowGeometry';
import { headMetrics } from './arrowHeads';
import { boxOfPoints, growBox, type Box } from './rect';
import type { Point } from './vec';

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

/** A pen stroke without points still has an (empty) box, so handles have somewhere to sit. */
export function penBounds(stroke: PenStroke): Box {
  const box = boxOfPoints(stroke.points ?? []);
  return box ? growBox(box, stroke.width / 2) : { x: 0, y: 0, width: 0, height: 0 };
}

export function highlighterBounds(stroke: HighlighterStroke): Box | null {
  const box = boxOfPoints(stroke.points ?? []);
  return box && growBox(box, stroke.width / 2);
}

export function lineBounds(line: LineStroke): Box {
  const box = boxOfPoints([
    { x: line.startX, y: line.startY },
    { x: line.endX, y: line.endY },
  ]) as Box;
  return growBox(box, line.width / 2);
}

export function effectBounds(region: EffectRegion): Box | null {
  const box = boxOfPoints(region.points ?? []);
  return box && growBox(box, region.strokeWidth / 2);
}

/** Shapes, images and attached screenshots: their own box; null when a field is missing. */
export function boxBounds(item: Partial<Box>): Box | null {
  if (
    typeof item.x !== 'number' ||
    typeof item.y !== 'number' ||
    typeof item.width !== 'number' ||
    typeof item.height !== 'number'
  ) {
    return null;
  }
  return { x: item.x, y: item.y, width: item.width, height: item.height };
}
