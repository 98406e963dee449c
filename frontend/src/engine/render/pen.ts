import type { PathSink } from '../geometry/path';
import { boxOfPoints, type Box } from '../geometry/rect';
import type { Point } from '../geometry/vec';
import type { PenStroke, StrokePoint } from '../model';
import { alphaOf, rgbaText } from './color';
import { paintOn, type PaintState } from './paintState';
import { SOLID } from './strokeStyle';

/** A turn of at most this many degrees counts as running on straight. */
export const STRAIGHT_TURN_MAX_DEG = 60;
/** Segments shorter than this have no direction worth measuring. */
const MIN_SEGMENT_LENGTH = 0.001;
const MIN_TENSION = 0.05;
/** Smoothing is raised by this much before it becomes a curve tension. */
const SMOOTHING_BIAS = 40;

/**
 * Marks the inner points where the path runs on nearly straight (a turn of at most
 * `thresholdDeg`). Segments touching a marked point are drawn straight; the ends are never marked.
 */
export function cornerFlags(points: readonly Point[], thresholdDeg: number = STRAIGHT_TURN_MAX_DEG): boolean[] {
  const flags = new Array<boolean>(points.length).fill(false);
  for (let i = 1; i < points.length - 1; i++) {
    const ux = points[i].x - points[i - 1].x;
    const uy = points[i].y - points[i - 1].y;
    const vx = points[i + 1].x - points[i].x;
    const vy = points[i + 1].y - points[i].y;
    const lu = Math.hypot(ux, uy);
    const lv = Math.hypot(vx, vy);
    if (lu < MIN_SEGMENT_LENGTH || lv < MIN_SEGMENT_LENGTH) continue;
    const cos = Math.min(1, Math.max(-1, (ux * vx + uy * vy) / (lu * lv)));
    flags[i] = (Math.acos(cos) * 180) / Math.PI <= thresholdDeg;
  }
  return flags;
}

export function penTension(smoothing: number): number {
  return Math.max(MIN_TENSION, 1 - Math.min(100, smoothing + SMOOTHING_BIAS) / 100);
}

/** Traces the open path of a stroke of two or more points. */
export function tracePenPath(sink: PathSink, points: readonly StrokePoint[], smoothing: number): void {
  traceSmoothPath(sink, points, smoothing === 0 ? null : penTension(smoothing));
}

/**
 * Straight through the points that run on nearly straight, curved elsewhere; `tension` null
 * joins every point with a straight segment.
 */
export function traceSmoothPath(sink: PathSink, points: readonly Point[], tension: number | null): void {
  const n = points.length;
  if (n === 0) return;
  sink.moveTo(points[0].x, points[0].y);
  if (n === 1) return;
  if (tension === null || n === 2) {
    for (let i = 1; i < n; i++) sink.lineTo(points[i].x, points[i].y);
    return;
  }
  const flags = cornerFlags(points);
  if (n === 3) {
    if (flags[1]) {
      sink.lineTo(points[1].x, points[1].y);
      sink.lineTo(points[2].x, points[2].y);
    } else {
      sink.quadraticCurveTo(points[1].x, points[1].y, (points[0].x + points[2].x) / 2, (points[0].y + points[2].y) / 2);
      sink.lineTo(points[2].x, points[2].y);
    }
    return;
  }
  const t = tension;
  const at = (i: number) => points[Math.min(n - 1, Math.max(0, i))];
  for (let i = 0; i < n - 1; i++) {
    const p1 = points[i];
    const p2 = points[i + 1];
    if (flags[i] || flags[i + 1]) {
      sink.lineTo(p2.x, p2.y);
      continue;
    }
    const p0 = at(i - 1);
    const p3 = at(i + 2);
    sink.bezierCurveTo(
      p1.x + ((p2.x - p0.x) * t) / 6,
      p1.y + ((p2.y - p0.y) * t) / 6,
      p2.x - ((p3.x - p1.x) * t) / 6,
      p2.y - ((p3.y - p1.y) * t) / 6,
      p2.x,
      p2.y,
    );
  }
}

const penPaths = new WeakMap<PenStroke, Path2D>();

/** The stroke's path, built once per record. */
export function buildPenPath(stroke: PenStroke): Path2D {
  let path = penPaths.get(stroke);
  if (!path) {
    path = new Path2D();
    tracePenPath(path, stroke.points, stroke.smoothing);
    penPaths.set(stroke, path);
  }
  return path;
}

const centres = new WeakMap<PenStroke, Point>();

/** The centre of the box of the points (the stroke turns about it), found once per record. */
function centreOf(stroke: PenStroke): Point {
  let centre = centres.get(stroke);
  if (!centre) {
    const box = boxOfPoints(stroke.points) as Box;
    centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    centres.set(stroke, centre);
  }
  return centre;
}

/** Draws a pen stroke with the run's state; `path` is the render engine's cached path, if any. */
export function paintPenStroke(state: PaintState, stroke: PenStroke, path?: Path2D): void {
  const points = stroke.points;
  if (!points || points.length === 0) return;
  const ctx = state.ctx;
  if (stroke.rotation) {
    const centre = centreOf(stroke);
    state.rotateAbout(centre.x, centre.y, stroke.rotation);
  } else {
    state.unrotated();
  }
  state.alpha(1);
  const colour = rgbaText(stroke.color, alphaOf(stroke.opacity));
  if (points.length === 1) {
    state.fill(colour);
    ctx.beginPath();
    ctx.arc(points[0].x, points[0].y, stroke.width / 2, 0, Math.PI * 2);
    ctx.fill();
  } else {
    state.stroke(colour);
    state.lineWidth(stroke.width);
    state.lineCap('round');
    state.lineJoin('round');
    state.dash(SOLID);
    ctx.stroke(path ?? buildPenPath(stroke));
  }
}

export function drawPenStroke(
  ctx: CanvasRenderingContext2D,
  stroke: PenStroke,
  path?: Path2D,
  state?: PaintState,
): void {
  paintOn(ctx, state, (s) => paintPenStroke(s, stroke, path));
}
