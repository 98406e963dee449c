import { roundedPolygonPath, scaleTowards } from '../path';
import type { Box } from '../rect';
import { pointInPolygon, distanceToPolyline, type Point } from '../vec';
import type { ShapeGeometry } from './kind';

const COS_30 = Math.cos(Math.PI / 6);
/** How far the border's vertices sit inside, in border widths along the mean radius. */
const BORDER_INSET_WIDTHS = 0.6;
const MIN_BORDER_SCALE = 0.05;
/** Inner text keeps this many paddings away from the corners. */
const TEXT_INSET_PADDINGS = 1.5;
/** Points this close to the outline count as on it, so its vertices hit despite rounding. */
const EDGE_EPSILON = 1e-9;

function vertexAngle(k: number): number {
  return (2 * Math.PI * k) / 6 - Math.PI / 2;
}

/** The drawn hexagon: pointed at top and bottom, its vertical sides on the box's left and right. */
export function hexagonVertices(box: Box): Point[] {
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const rx = Math.abs(box.width) / 2;
  const ry = Math.abs(box.height) / 2;
  const out: Point[] = [];
  for (let k = 0; k < 6; k++) {
    const a = vertexAngle(k);
    out.push({ x: cx + (rx * Math.cos(a)) / COS_30, y: cy + ry * Math.sin(a) });
  }
  return out;
}

export const hexagon: ShapeGeometry = {
  traceBody(sink, box, roundness) {
    roundedPolygonPath(sink, hexagonVertices(box), roundness);
  },
  traceBorder(sink, box, roundness, b) {
    const centre = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const r = (Math.abs(box.width) / 2 + Math.abs(box.height) / 2) / 2;
    const factor = r > 0 ? Math.max(MIN_BORDER_SCALE, (r - BORDER_INSET_WIDTHS * b) / r) : MIN_BORDER_SCALE;
    roundedPolygonPath(sink, scaleTowards(hexagonVertices(box), centre, factor), Math.max(0, roundness - b / 2));
  },
  traceTextArea(sink, box, _roundness, pad) {
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    const rx = box.width / 2 - TEXT_INSET_PADDINGS * pad;
    const ry = box.height / 2 - TEXT_INSET_PADDINGS * pad;
    const vertices: Point[] = [];
    for (let k = 0; k < 6; k++) {
      const a = vertexAngle(k);
      vertices.push({ x: cx + rx * Math.cos(a), y: cy + ry * Math.sin(a) });
    }
    roundedPolygonPath(sink, vertices, 0);
  },
  // The drawn outline, not the narrower regular hexagon inside the box.
  contains(box, x, y) {
    const vertices = hexagonVertices(box);
    if (pointInPolygon(x, y, vertices)) return true;
    return distanceToPolyline(x, y, [...vertices, vertices[0]]) <= EDGE_EPSILON;
  },
};
