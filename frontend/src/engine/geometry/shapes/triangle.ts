import { roundedPolygonPath, scaleTowards } from '../path';
import type { Box } from '../rect';
import type { Point } from '../vec';
import type { ShapeGeometry } from './kind';

/** How far the border's vertices sit inside, in border widths along the smaller box side. */
const BORDER_INSET_WIDTHS = 1.5;
const MIN_BORDER_SCALE = 0.05;

export function triangleVertices(box: Box): Point[] {
  return [
    { x: box.x + box.width / 2, y: box.y },
    { x: box.x, y: box.y + box.height },
    { x: box.x + box.width, y: box.y + box.height },
  ];
}

export const triangle: ShapeGeometry = {
  traceBody(sink, box, roundness) {
    roundedPolygonPath(sink, triangleVertices(box), roundness);
  },
  traceBorder(sink, box, roundness, b) {
    const vertices = triangleVertices(box);
    const centroid = {
      x: (vertices[0].x + vertices[1].x + vertices[2].x) / 3,
      y: (vertices[0].y + vertices[1].y + vertices[2].y) / 3,
    };
    const m = Math.min(Math.abs(box.width), Math.abs(box.height));
    const factor = m > 0 ? Math.max(MIN_BORDER_SCALE, (m - BORDER_INSET_WIDTHS * b) / m) : MIN_BORDER_SCALE;
    roundedPolygonPath(sink, scaleTowards(vertices, centroid, factor), Math.max(0, roundness - b / 2));
  },
  traceTextArea(sink, box, _roundness, pad) {
    const cx = box.x + box.width / 2;
    roundedPolygonPath(
      sink,
      [
        { x: cx, y: box.y + pad },
        { x: box.x + pad, y: box.y + box.height - pad },
        { x: box.x + box.width - pad, y: box.y + box.height - pad },
      ],
      0,
    );
  },
  contains(box, x, y) {
    const [a, b, c] = triangleVertices(box);
    const det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (det === 0) return false;
    const l1 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
    const l2 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
    // A small allowance keeps the exact vertices inside despite rounding.
    const EPS = 1e-9;
    return l1 >= -EPS && l2 >= -EPS && l1 + l2 <= 1 + EPS;
  },
};
