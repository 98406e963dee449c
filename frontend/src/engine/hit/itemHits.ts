import { boxContains, boxOfPoints, type Box } from '../geometry/rect';
import { shapeGeometry } from '../geometry/shapes';
import { distance, distanceToPolyline, distanceToSegment, rotatePoint, type Point } from '../geometry/vec';
import type {
  ArrowStroke,
  EffectRegion,
  HighlighterStroke,
  LineStroke,
  PenStroke,
  ScreenshotImage,
  ShapeItem,
  TextItem,
  WhiteboardImage,
} from '../model';
import { arrowRoute } from '../geometry/arrowGeometry';
import { headMetrics } from '../geometry/arrowHeads';
import { getTextItemBounds } from '../geometry/textLayout';
import type { Surface } from './surface';

/** A callout without a measured box is taken as this size. */
const CALLOUT_FALLBACK_WIDTH = 160;
const CALLOUT_FALLBACK_HEIGHT = 32;
/** Extra reach around an effect brush path, in item units. */
const EFFECT_HIT_SLACK = 4;

/** The point in the item's unrotated frame. */
function unrotate(x: number, y: number, centre: Point, rotation: number | undefined): Point {
  return rotation ? rotatePoint({ x, y }, centre, -rotation) : { x, y };
}

export function hitTestShape(x: number, y: number, shape: ShapeItem, surface: Surface = 'whiteboard'): boolean {
  const p = unrotate(x, y, { x: shape.x + shape.width / 2, y: shape.y + shape.height / 2 }, shape.rotation);
  if (shape.type === 'callout') {
    if (surface !== 'whiteboard') return false;
    return boxContains(
      {
        x: shape.x,
        y: shape.y,
        width: shape.width || CALLOUT_FALLBACK_WIDTH,
        height: shape.height || CALLOUT_FALLBACK_HEIGHT,
      },
      p.x,
      p.y,
    );
  }
  const geometry = shapeGeometry(shape.type);
  return geometry ? geometry.contains(shape, p.x, p.y) : false;
}

export function penRotationCentre(stroke: PenStroke): Point | null {
  const box = boxOfPoints(stroke.points ?? []);
  return box && { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

export function hitPenStroke(x: number, y: number, stroke: PenStroke, t: number): boolean {
  const points = stroke.points ?? [];
  if (points.length === 0) return false;
  const centre = penRotationCentre(stroke) as Point;
  const p = unrotate(x, y, centre, stroke.rotation);
  return distanceToPolyline(p.x, p.y, points) <= t + stroke.width / 2;
}

export function hitHighlighterStroke(x: number, y: number, stroke: HighlighterStroke, t: number): boolean {
  return distanceToPolyline(x, y, stroke.points ?? []) <= t + stroke.width / 2;
}

export function hitLine(x: number, y: number, line: LineStroke, t: number): boolean {
  return distanceToSegment(x, y, line.startX, line.startY, line.endX, line.endY) <= t + line.width / 2;
}

export function hitArrow(x: number, y: number, arrow: ArrowStroke, t: number): boolean {
  if (distanceToPolyline(x, y, arrowRoute(arrow)) <= t + arrow.width / 2) return true;
  return distance(x, y, arrow.endX, arrow.endY) <= headMetrics(arrow.headType, arrow.width).length + t;
}

export function hitTextItem(x: number, y: number, item: TextItem): boolean {
  const box = getTextItemBounds(item);
  const p = unrotate(x, y, { x: box.x + box.width / 2, y: box.y + box.height / 2 }, item.rotation);
  return boxContains(box, p.x, p.y);
}

export function hitEffectRegion(x: number, y: number, region: EffectRegion): boolean {
  return distanceToPolyline(x, y, region.points ?? []) <= region.strokeWidth / 2 + EFFECT_HIT_SLACK;
}

/** Images are drawn turned about their centre and are hit where drawn. */
export function hitImage(x: number, y: number, image: WhiteboardImage | ScreenshotImage): boolean {
  const box: Box = image;
  const p = unrotate(x, y, { x: box.x + box.width / 2, y: box.y + box.height / 2 }, image.rotation);
  return boxContains(box, p.x, p.y);
}

/** Which end of a line or arrow lies within t of the point; the start wins when both do. */
export function lineEndAt(
  x: number,
  y: number,
  item: Pick<LineStroke, 'startX' | 'startY' | 'endX' | 'endY'>,
  t: number,
): 'start' | 'end' | null {
  if (distance(x, y, item.startX, item.startY) <= t) return 'start';
  if (distance(x, y, item.endX, item.endY) <= t) return 'end';
  return null;
}
