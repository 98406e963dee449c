// The geometry of a selection on the frozen screen, in canvas pixels (the screen's own pixels).

export interface Point {
  x: number;
  y: number;
}

export interface DragRect {
  startX: number;
  startY: number;
  endX: number;
  endY: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Below this on either side a selection is a cancel, never an error. */
const MIN_SELECTION = 10;
/** Below this on either side a recorder region is not offered to the tool bar. */
const MIN_RECORDING_REGION = 64;
/** A lasso needs this many points. */
const MIN_LASSO_POINTS = 10;
/** The most lasso points the back end takes; a longer path is thinned before it is sent. */
export const MAX_LASSO_POINTS = 20_000;

/** The frozen screen's size: the back end takes no point outside it. */
interface Bounds {
  width: number;
  height: number;
}

const within = (v: number, extent: number) => Math.min(Math.max(v, 0), extent);

/** The part of `r` on the frozen screen, in whole pixels (a drag may run past its edges). */
export function clampRect(r: Rect, b: Bounds): Rect {
  const x = within(Math.round(r.x), b.width);
  const y = within(Math.round(r.y), b.height);
  return {
    x,
    y,
    width: within(Math.round(r.x + r.width), b.width) - x,
    height: within(Math.round(r.y + r.height), b.height) - y,
  };
}

/** At most `max` points, spread evenly over the path, its last point kept. */
function thin(points: readonly Point[], max: number): readonly Point[] {
  if (points.length <= max) return points;
  const step = points.length / (max - 1);
  const kept: Point[] = [];
  for (let i = 0; i < max - 1; i++) kept.push(points[Math.floor(i * step)]);
  kept.push(points[points.length - 1]);
  return kept;
}

export function normalise(r: DragRect): Rect {
  return {
    x: Math.min(r.startX, r.endX),
    y: Math.min(r.startY, r.endY),
    width: Math.abs(r.endX - r.startX),
    height: Math.abs(r.endY - r.startY),
  };
}

const roundRect = (r: Rect): Rect => ({
  x: Math.round(r.x),
  y: Math.round(r.y),
  width: Math.round(r.width),
  height: Math.round(r.height),
});

export const bigEnough = (r: Rect, min = MIN_SELECTION) => r.width >= min && r.height >= min;

/** "W:H" as a number W / H, or null for "custom" and anything that is not two non-zero numbers. */
function parseAspectRatio(ratio: string | undefined): number | null {
  if (!ratio || ratio === 'custom') return null;
  const parts = ratio.split(':');
  if (parts.length !== 2) return null;
  const [w, h] = parts.map((p) => Number(p));
  if (!Number.isFinite(w) || !Number.isFinite(h) || w === 0 || h === 0) return null;
  return w / h;
}

const signOf = (v: number) => (v < 0 ? -1 : 1);

/** The end point moved so the drag keeps the ratio; the longer side (relative to it) leads. */
export function constrainToAspectRatio(start: Point, end: Point, ratio: string | undefined): Point {
  const r = parseAspectRatio(ratio);
  if (r === null) return end;
  let dx = end.x - start.x;
  let dy = end.y - start.y;
  if (Math.abs(dx) / Math.max(Math.abs(dy), 1) > r) dy = (signOf(dy) * Math.abs(dx)) / r;
  else dx = signOf(dx) * Math.abs(dy) * r;
  return { x: start.x + dx, y: start.y + dy };
}

export function boundsOf(points: readonly Point[]): Rect {
  let minX = Infinity;
  let minY = Infinity;
  let maxX = -Infinity;
  let maxY = -Infinity;
  for (const p of points) {
    minX = Math.min(minX, p.x);
    minY = Math.min(minY, p.y);
    maxX = Math.max(maxX, p.x);
    maxY = Math.max(maxY, p.y);
  }
  return points.length === 0
    ? { x: 0, y: 0, width: 0, height: 0 }
    : { x: minX, y: minY, width: maxX - minX, height: maxY - minY };
}

/** The part of the closed path on one side of a screen edge: `side` is >= 0 there. */
function clipSide(points: readonly Point[], side: (p: Point) => number): Point[] {
  const kept: Point[] = [];
  for (let k = 0; k < points.length; k++) {
    const p = points[k === 0 ? points.length - 1 : k - 1];
    const q = points[k];
    const [sp, sq] = [side(p), side(q)];
    // Where the edge from p to q crosses the screen's edge, as a point of the path.
    if ((sp > 0 && sq < 0) || (sp < 0 && sq > 0)) {
      const t = sp / (sp - sq);
      kept.push({ x: p.x + t * (q.x - p.x), y: p.y + t * (q.y - p.y) });
    }
    if (sq >= 0) kept.push(q);
  }
  return kept;
}

/**
 * The closed path cut to the frozen screen, each edge that leaves it ending where it crosses the
 * screen's edge. A point outside pushed onto the edge would bend the edges that run to it, and
 * with the sparse moves a busy machine delivers, cut a wedge off the selection.
 */
function clipToBounds(points: readonly Point[], b: Bounds): Point[] {
  let kept = clipSide(points, (p) => p.x);
  kept = clipSide(kept, (p) => b.width - p.x);
  kept = clipSide(kept, (p) => p.y);
  return clipSide(kept, (p) => b.height - p.y);
}

/** What a finished lasso sends: its rounded box and every point rounded and relative to the box. */
export function lassoSelection(points: readonly Point[], bounds?: Bounds): { box: Rect; path: Point[] } | null {
  if (points.length < MIN_LASSO_POINTS) return null;
  if (bounds) points = thin(clipToBounds(points, bounds), MAX_LASSO_POINTS);
  const box = roundRect(boundsOf(points));
  if (!bigEnough(boundsOf(points))) return null;
  return { box, path: points.map((p) => ({ x: Math.round(p.x) - box.x, y: Math.round(p.y) - box.y })) };
}

/** The region offered to a recorder tool bar: rounded, or null below the minimum. */
export function pickedRegion(drag: DragRect | null, bounds?: Bounds): Rect | null {
  if (!drag) return null;
  const r = bounds ? clampRect(normalise(drag), bounds) : roundRect(normalise(drag));
  return bigEnough(r, MIN_RECORDING_REGION) ? r : null;
}

export function union(a: Rect | null, b: Rect | null): Rect | null {
  if (!a) return b;
  if (!b) return a;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return {
    x,
    y,
    width: Math.max(a.x + a.width, b.x + b.width) - x,
    height: Math.max(a.y + a.height, b.y + b.height) - y,
  };
}

/** The rectangle grown by `by` on every side, cut to whole pixels inside the canvas. */
export function inflateWithin(r: Rect, by: number, width: number, height: number): Rect | null {
  const x0 = Math.max(0, Math.floor(r.x - by));
  const y0 = Math.max(0, Math.floor(r.y - by));
  const x1 = Math.min(width, Math.ceil(r.x + r.width + by));
  const y1 = Math.min(height, Math.ceil(r.y + r.height + by));
  return x1 > x0 && y1 > y0 ? { x: x0, y: y0, width: x1 - x0, height: y1 - y0 } : null;
}
