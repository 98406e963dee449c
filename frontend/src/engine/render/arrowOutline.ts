import type { Point } from '../geometry/vec';
import type { ArrowHeadType } from '../model';
import { arrowHeadShapes, type ArrowHeadShape } from '../geometry/arrowHeads';

// A solid arrow below full opacity is filled as one outline: the shaft's segments as
// rectangles, its joins and round ends as discs and the heads as their outlines. Filled once with
// the non-zero rule and every part wound the same way, overlaps are painted once, so shaft and
// head never darken each other, without a scratch canvas.

/** The vertices of an outline's path data (curve end points), enough to tell its winding. */
function pathVertices(data: string): Point[] {
  const tokens = data.match(/[MLCHVZ]|-?\d*\.?\d+(?:e-?\d+)?/gi) ?? [];
  const out: Point[] = [];
  let i = 0;
  let command = 'M';
  let current = { x: 0, y: 0 };
  const num = () => Number(tokens[i++]);
  while (i < tokens.length) {
    if (/[A-Za-z]/.test(tokens[i])) command = tokens[i++].toUpperCase();
    if (command === 'Z') continue;
    if (command === 'M' || command === 'L') current = { x: num(), y: num() };
    else if (command === 'H') current = { x: num(), y: current.y };
    else if (command === 'V') current = { x: current.x, y: num() };
    else if (command === 'C') {
      i += 4; // the two control points
      current = { x: num(), y: num() };
    } else break;
    out.push(current);
  }
  return out;
}

/** Twice the signed area in screen coordinates; positive is the winding of arc(..., false). */
function signedArea(points: readonly Point[]): number {
  let sum = 0;
  for (let k = 0; k < points.length; k++) {
    const a = points[k];
    const b = points[(k + 1) % points.length];
    sum += a.x * b.y - b.x * a.y;
  }
  return sum;
}

const headWinding = new Map<string, boolean>();

/** Whether a head outline has to be mirrored about its axis to wind positively. */
export function headNeedsMirror(type: Exclude<ArrowHeadType, 'none'>): boolean {
  let mirror = headWinding.get(type);
  if (mirror === undefined) {
    mirror = signedArea(pathVertices(arrowHeadShapes[type].path)) < 0;
    headWinding.set(type, mirror);
  }
  return mirror;
}

/** The head outline's placement: tip on (x, y), pointing along `angle`, for stroke width scale. */
export function headMatrix(
  shape: ArrowHeadShape,
  x: number,
  y: number,
  angle: number,
  scale: number,
  mirror: boolean,
): DOMMatrix {
  const m = new DOMMatrix()
    .translateSelf(x, y)
    .rotateSelf((angle * 180) / Math.PI)
    .scaleSelf(scale, scale);
  // The outlines are symmetric about the line through the tip, so mirroring only turns the winding.
  if (mirror) m.scaleSelf(1, -1);
  return m.translateSelf(-shape.tipX, -shape.tipY);
}

function addDisc(path: Path2D, p: Point, r: number): void {
  path.moveTo(p.x + r, p.y);
  path.arc(p.x, p.y, r, 0, Math.PI * 2, false);
  path.closePath();
}

function addSegment(path: Path2D, a: Point, b: Point, half: number): void {
  const length = Math.hypot(b.x - a.x, b.y - a.y);
  if (length === 0) return;
  const nx = (-(b.y - a.y) / length) * half;
  const ny = ((b.x - a.x) / length) * half;
  let corners = [
    { x: a.x + nx, y: a.y + ny },
    { x: b.x + nx, y: b.y + ny },
    { x: b.x - nx, y: b.y - ny },
    { x: a.x - nx, y: a.y - ny },
  ];
  if (signedArea(corners) < 0) corners = corners.reverse();
  path.moveTo(corners[0].x, corners[0].y);
  for (let k = 1; k < 4; k++) path.lineTo(corners[k].x, corners[k].y);
  path.closePath();
}

/** One outline of a solid shaft (butt ends, round joins), its round ends and its heads. */
export function solidArrowOutline(
  shaft: readonly Point[],
  width: number,
  discs: readonly Point[],
  heads: readonly Path2D[],
): Path2D {
  const path = new Path2D();
  const half = width / 2;
  for (let k = 1; k < shaft.length; k++) addSegment(path, shaft[k - 1], shaft[k], half);
  for (let k = 1; k < shaft.length - 1; k++) addDisc(path, shaft[k], half);
  for (const p of discs) addDisc(path, p, half);
  for (const head of heads) path.addPath(head);
  return path;
}
