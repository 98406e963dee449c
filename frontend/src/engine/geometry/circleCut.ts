// The round eraser against point lists and segments: where it touches them and what is left.
import type { Point } from './vec';
import { distanceToSegment } from './vec';
import type { StrokePoint } from '../model';

const EPS = 1e-6;
/** A line piece must be longer than this (squared length above 1) to be kept. */
const MIN_PIECE_SQUARED = 1;

export function segmentTouchesCircle(a: Point, b: Point, c: Point, r: number): boolean {
  return distanceToSegment(c.x, c.y, a.x, a.y, b.x, b.y) <= r;
}

const inside = (p: Point, c: Point, r: number) => Math.hypot(p.x - c.x, p.y - c.y) <= r;

/** The t in (0, 1), ascending, where a + t (b - a) crosses the circle. */
export function circleCrossings(a: Point, b: Point, c: Point, r: number): number[] {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const qa = dx * dx + dy * dy;
  if (qa < EPS * EPS) return [];
  const fx = a.x - c.x;
  const fy = a.y - c.y;
  const qb = 2 * (fx * dx + fy * dy);
  const qc = fx * fx + fy * fy - r * r;
  const disc = qb * qb - 4 * qa * qc;
  if (disc < 0) return [];
  const root = Math.sqrt(disc);
  const out: number[] = [];
  for (const t of [(-qb - root) / (2 * qa), (-qb + root) / (2 * qa)]) {
    if (t > EPS && t < 1 - EPS && !out.some((u) => Math.abs(u - t) <= EPS)) out.push(t);
  }
  return out.sort((x, y) => x - y);
}

const lerp = (a: StrokePoint, b: StrokePoint, t: number): StrokePoint => ({
  x: a.x + (b.x - a.x) * t,
  y: a.y + (b.y - a.y) * t,
  pressure: a.pressure + (b.pressure - a.pressure) * t,
  timestamp: a.timestamp + (b.timestamp - a.timestamp) * t,
});

/** The runs of the point list outside the circle, each of at least two points. */
export function splitPolylineByCircle(points: readonly StrokePoint[], c: Point, r: number): StrokePoint[][] {
  if (points.length === 0) return [];
  const marks: { p: StrokePoint; inside: boolean }[] = [];
  for (let i = 0; i < points.length; i++) {
    marks.push({ p: points[i], inside: inside(points[i], c, r) });
    if (i + 1 >= points.length) continue;
    const ts = circleCrossings(points[i], points[i + 1], c, r);
    ts.forEach((t, k) => {
      marks.push({ p: lerp(points[i], points[i + 1], t), inside: false });
      // A segment whose ends both lie outside can still pass through the circle: the stretch
      // between its two crossings is erased too.
      const next = k + 1 < ts.length ? ts[k + 1] : 1;
      const mid = lerp(points[i], points[i + 1], (t + next) / 2);
      if (next < 1 && inside(mid, c, r)) marks.push({ p: mid, inside: true });
    });
  }
  const runs: StrokePoint[][] = [];
  let run: StrokePoint[] = [];
  for (const m of marks) {
    if (m.inside) {
      if (run.length >= 2) runs.push(run);
      run = [];
    } else {
      run.push(m.p);
    }
  }
  if (run.length >= 2) runs.push(run);
  return runs;
}

/** The parts of the segment outside the circle, longer than one unit. */
export function splitSegmentByCircle(a: Point, b: Point, c: Point, r: number): [Point, Point][] {
  const at = (t: number): Point => ({ x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t });
  const breaks = [
    { t: 0, inside: inside(a, c, r) },
    ...circleCrossings(a, b, c, r).map((t) => ({ t, inside: false })),
    { t: 1, inside: inside(b, c, r) },
  ];
  const out: [Point, Point][] = [];
  for (let i = 0; i + 1 < breaks.length; i++) {
    if (breaks[i].inside || breaks[i + 1].inside) continue;
    const p = at(breaks[i].t);
    const q = at(breaks[i + 1].t);
    const mid = at((breaks[i].t + breaks[i + 1].t) / 2);
    if (inside(mid, c, r)) continue;
    if ((q.x - p.x) ** 2 + (q.y - p.y) ** 2 <= MIN_PIECE_SQUARED) continue;
    out.push([p, q]);
  }
  return out;
}

/** Whether any point or any segment between consecutive points is within r of the centre. */
export function pointsTouchCircle(points: readonly Point[], c: Point, r: number): boolean {
  if (points.some((p) => inside(p, c, r))) return true;
  for (let i = 0; i + 1 < points.length; i++) if (segmentTouchesCircle(points[i], points[i + 1], c, r)) return true;
  return false;
}

export const splitId = (id: string, index: number): string => `${id}_split_${index}`;
