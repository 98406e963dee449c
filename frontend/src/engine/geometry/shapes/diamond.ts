import { roundedPolygonPath } from '../path';
import type { ShapeGeometry } from './kind';

export const diamond: ShapeGeometry = {
  traceBody(sink, box) {
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    roundedPolygonPath(
      sink,
      [
        { x: cx, y: box.y },
        { x: box.x + box.width, y: cy },
        { x: cx, y: box.y + box.height },
        { x: box.x, y: cy },
      ],
      0,
    );
  },
  traceBorder(sink, box, _roundness, b) {
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    roundedPolygonPath(
      sink,
      [
        { x: cx, y: box.y + b / 2 },
        { x: box.x + box.width - b / 2, y: cy },
        { x: cx, y: box.y + box.height - b / 2 },
        { x: box.x + b / 2, y: cy },
      ],
      0,
    );
  },
  traceTextArea(sink, box, _roundness, pad) {
    const cx = box.x + box.width / 2;
    const cy = box.y + box.height / 2;
    roundedPolygonPath(
      sink,
      [
        { x: cx, y: box.y + pad },
        { x: box.x + box.width - pad, y: cy },
        { x: cx, y: box.y + box.height - pad },
        { x: box.x + pad, y: cy },
      ],
      0,
    );
  },
  contains(box, x, y) {
    const rx = box.width / 2;
    const ry = box.height / 2;
    if (rx <= 0 || ry <= 0) return false;
    return Math.abs(x - (box.x + rx)) / rx + Math.abs(y - (box.y + ry)) / ry <= 1 + 1e-9;
  },
};
