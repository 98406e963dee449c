import { computeElbowRoute, ELBOW_STUB } from './elbow';
import type { Point } from '../geometry/vec';
import type { ArrowStroke } from '../model';
import { headMetrics, type HeadMetrics } from './arrowHeads';

/** Room left between the head's pull-back and the drawn elbow stub's end. */
const DRAWN_STUB_CLEARANCE = 4;

export interface HeadPlacement {
  /** The tip. */
  x: number;
  y: number;
  /** Direction the head points, radians. */
  angle: number;
}

export interface ArrowGeometry {
  metrics: HeadMetrics;
  /** The route the arrow follows, ends included. */
  route: Point[];
  /** The stroked polyline: the route shortened where heads sit. */
  shaft: Point[];
  heads: HeadPlacement[];
}

export const isElbow = (arrow: ArrowStroke): boolean => arrow.routeType === 'elbow';

/** The route as hit testing and bounds see it (elbow stub 30). */
export function arrowRoute(arrow: ArrowStroke, stub: number = ELBOW_STUB): Point[] {
  if (isElbow(arrow)) return computeElbowRoute(arrow, stub);
  return [
    { x: arrow.startX, y: arrow.startY },
    { x: arrow.endX, y: arrow.endY },
  ];
}

/** Moves `from` towards `to` by `by` when the segment is longer than that. */
function pullIn(from: Point, to: Point, by: number): Point {
  const length = Math.hypot(to.x - from.x, to.y - from.y);
  if (by <= 0 || length <= by) return from;
  return { x: from.x + ((to.x - from.x) / length) * by, y: from.y + ((to.y - from.y) / length) * by };
}

/** The drawn geometry: the elbow stub leaves room for the head's pull-back. */
export function arrowGeometry(arrow: ArrowStroke): ArrowGeometry {
  const metrics = headMetrics(arrow.headType, arrow.width);
  const route = isElbow(arrow)
    ? computeElbowRoute(arrow, Math.max(ELBOW_STUB, metrics.pullBack + DRAWN_STUB_CLEARANCE))
    : arrowRoute(arrow);
  if (route.length < 2) return { metrics, route, shaft: [], heads: [] };
  const n = route.length;
  const shaft = route.slice();
  const last = route[n - 1];
  const beforeLast = route[n - 2];
  const heads: HeadPlacement[] = [];
  if (isElbow(arrow)) {
    shaft[n - 1] = pullIn(last, beforeLast, metrics.pullBack);
    if (arrow.doubleEnded) shaft[0] = pullIn(route[0], route[1], metrics.pullBack);
  } else {
    // A straight shaft is pulled back along its direction even when it is shorter than the head.
    const theta = Math.atan2(last.y - route[0].y, last.x - route[0].x);
    const ux = Math.cos(theta) * metrics.pullBack;
    const uy = Math.sin(theta) * metrics.pullBack;
    shaft[n - 1] = { x: last.x - ux, y: last.y - uy };
    if (arrow.doubleEnded) shaft[0] = { x: route[0].x + ux, y: route[0].y + uy };
  }
  if (metrics.length > 0) {
    heads.push({ x: last.x, y: last.y, angle: Math.atan2(last.y - beforeLast.y, last.x - beforeLast.x) });
    if (arrow.doubleEnded) {
      heads.push({ x: route[0].x, y: route[0].y, angle: Math.atan2(route[0].y - route[1].y, route[0].x - route[1].x) });
    }
  }
  return { metrics, route, shaft, heads };
}
