// What the partial eraser leaves of each kind, cut where the item is drawn.
import { arrowRoute } from './arrowGeometry';
import { boxOfPoints } from './rect';
import { rotatePoint, type Point } from './vec';
import type { ArrowStroke, HighlighterStroke, LineStroke, PenStroke, StrokePoint } from '../model';
import { pointsTouchCircle, splitId, splitPolylineByCircle, splitSegmentByCircle } from './circleCut';

/** The points where they are drawn: a turned stroke turns about the centre of its points. */
function drawnPoints(stroke: PenStroke): readonly StrokePoint[] {
  if (!stroke.rotation) return stroke.points;
  const box = boxOfPoints(stroke.points);
  if (!box) return stroke.points;
  const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
  return stroke.points.map((p) => ({ ...p, ...rotatePoint(p, centre, stroke.rotation) }));
}

/**
 * The pieces of a pen stroke outside the eraser, or null when the eraser misses it. A turned
 * stroke is cut along its drawn path; its pieces carry that path unturned, so they stay in place.
 */
export function cutPenStroke(stroke: PenStroke, c: Point, r: number): PenStroke[] | null {
  const points = drawnPoints(stroke);
  if (!pointsTouchCircle(points, c, r)) return null;
  return splitPolylineByCircle(points, c, r).map((run, i) => ({
    ...stroke,
    id: splitId(stroke.id, i),
    points: run,
    rotation: 0,
  }));
}

export function cutHighlighterStroke(stroke: HighlighterStroke, c: Point, r: number): HighlighterStroke[] | null {
  if (!pointsTouchCircle(stroke.points, c, r)) return null;
  return splitPolylineByCircle(stroke.points, c, r).map((run, i) => ({
    ...stroke,
    id: splitId(stroke.id, i),
    points: run,
  }));
}

export function cutLine(line: LineStroke, c: Point, r: number): LineStroke[] | null {
  const a = { x: line.startX, y: line.startY };
  const b = { x: line.endX, y: line.endY };
  if (!pointsTouchCircle([a, b], c, r)) return null;
  return splitSegmentByCircle(a, b, c, r).map(([p, q], i) => ({
    ...line,
    id: splitId(line.id, i),
    startX: p.x,
    startY: p.y,
    endX: q.x,
    endY: q.y,
  }));
}

export interface ArrowCut {
  lines: LineStroke[];
  arrow: ArrowStroke | null;
}

/** Whether the eraser touches the arrow where it is drawn (its elbow route included). */
export function arrowTouchesCircle(arrow: ArrowStroke, c: Point, r: number): boolean {
  return pointsTouchCircle(arrowRoute(arrow), c, r);
}

/**
 * Cuts an arrow along its drawn route. The piece that still reaches the arrow's end stays an
 * arrow with its head; it keeps the end's attachment but not the start's, whose end is now the
 * cut (else the start would snap back to its port). Every other piece becomes a plain line.
 */
export function eraseArrowPartially(arrow: ArrowStroke, c: Point, r: number): ArrowCut {
  const route = arrowRoute(arrow);
  const segments: [Point, Point][] = [];
  for (let i = 0; i + 1 < route.length; i++) segments.push(...splitSegmentByCircle(route[i], route[i + 1], c, r));
  if (segments.length === 0) return { lines: [], arrow: null };
  const last = segments[segments.length - 1];
  const reachesEnd = Math.abs(last[1].x - arrow.endX) < 1 && Math.abs(last[1].y - arrow.endY) < 1;
  const lineCount = reachesEnd ? segments.length - 1 : segments.length;
  const lines: LineStroke[] = segments.slice(0, lineCount).map(([p, q], i) => ({
    id: splitId(arrow.id, i),
    type: 'line',
    zIndex: arrow.zIndex,
    startX: p.x,
    startY: p.y,
    endX: q.x,
    endY: q.y,
    style: arrow.style,
    width: arrow.width,
    color: arrow.color,
    opacity: arrow.opacity,
    ...(arrow.gradient ? { gradient: arrow.gradient } : {}),
  }));
  if (!reachesEnd) return { lines, arrow: null };
  // The kept piece is straight: an elbow route from a free cut point would take another path.
  const { sourceShapeId: _source, sourcePort: _port, routeType: _route, ...rest } = arrow;
  const kept: ArrowStroke = {
    ...rest,
    ...(route.length <= 2 && arrow.routeType ? { routeType: arrow.routeType } : {}),
    id: splitId(arrow.id, lineCount),
    startX: last[0].x,
    startY: last[0].y,
    endX: last[1].x,
    endY: last[1].y,
  };
  return { lines, arrow: kept };
}
