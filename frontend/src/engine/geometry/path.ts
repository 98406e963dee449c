import type { Point } from './vec';

/**
 * The path-building calls that both a 2D context and a Path2D offer, so outlines are traced by
 * pure code and replayed into either.
 */
export interface PathSink {
  moveTo(x: number, y: number): void;
  lineTo(x: number, y: number): void;
  quadraticCurveTo(cpx: number, cpy: number, x: number, y: number): void;
  bezierCurveTo(cp1x: number, cp1y: number, cp2x: number, cp2y: number, x: number, y: number): void;
  ellipse(
    x: number,
    y: number,
    radiusX: number,
    radiusY: number,
    rotation: number,
    startAngle: number,
    endAngle: number,
  ): void;
  rect(x: number, y: number, w: number, h: number): void;
  roundRect(x: number, y: number, w: number, h: number, radii?: number): void;
  closePath(): void;
}

/** A closed polygon whose corners are cut by quadratic curves of at most `radius`. */
export function roundedPolygonPath(sink: PathSink, points: readonly Point[], radius: number): void {
  const n = points.length;
  if (n === 0) return;
  if (radius <= 0 || n < 3) {
    sink.moveTo(points[0].x, points[0].y);
    for (let i = 1; i < n; i++) sink.lineTo(points[i].x, points[i].y);
    sink.closePath();
    return;
  }
  for (let i = 0; i < n; i++) {
    const v = points[i];
    const p = points[(i + n - 1) % n];
    const q = points[(i + 1) % n];
    const toP = Math.hypot(p.x - v.x, p.y - v.y);
    const toQ = Math.hypot(q.x - v.x, q.y - v.y);
    const c = Math.min(radius, toP / 2, toQ / 2);
    if (c <= 0) {
      if (i === 0) sink.moveTo(v.x, v.y);
      else sink.lineTo(v.x, v.y);
      continue;
    }
    const ax = v.x + ((p.x - v.x) / toP) * c;
    const ay = v.y + ((p.y - v.y) / toP) * c;
    const bx = v.x + ((q.x - v.x) / toQ) * c;
    const by = v.y + ((q.y - v.y) / toQ) * c;
    if (i === 0) sink.moveTo(ax, ay);
    else sink.lineTo(ax, ay);
    sink.quadraticCurveTo(v.x, v.y, bx, by);
  }
  sink.closePath();
}

/** A rounded rectangle, or a plain one when the radius is 0. */
export function roundedRectPath(sink: PathSink, x: number, y: number, w: number, h: number, radius: number): void {
  if (radius > 0) sink.roundRect(x, y, w, h, radius);
  else sink.rect(x, y, w, h);
}

/** Moves every vertex towards `centre` by `factor` (1 keeps it, 0 collapses it). */
export function scaleTowards(points: readonly Point[], centre: Point, factor: number): Point[] {
  return points.map((p) => ({ x: centre.x + (p.x - centre.x) * factor, y: centre.y + (p.y - centre.y) * factor }));
}
