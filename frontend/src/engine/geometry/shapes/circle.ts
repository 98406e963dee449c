import type { ShapeGeometry } from './kind';

export const circle: ShapeGeometry = {
  traceBody(sink, box) {
    const rx = Math.abs(box.width) / 2;
    const ry = Math.abs(box.height) / 2;
    sink.ellipse(box.x + box.width / 2, box.y + box.height / 2, rx, ry, 0, 0, Math.PI * 2);
  },
  traceBorder(sink, box, _roundness, b) {
    const rx = Math.max(0, Math.abs(box.width) / 2 - b / 2);
    const ry = Math.max(0, Math.abs(box.height) / 2 - b / 2);
    sink.ellipse(box.x + box.width / 2, box.y + box.height / 2, rx, ry, 0, 0, Math.PI * 2);
  },
  traceTextArea(sink, box, _roundness, pad) {
    const rx = Math.max(1, box.width / 2 - pad);
    const ry = Math.max(1, box.height / 2 - pad);
    sink.ellipse(box.x + box.width / 2, box.y + box.height / 2, rx, ry, 0, 0, Math.PI * 2);
  },
  contains(box, x, y) {
    const rx = box.width / 2;
    const ry = box.height / 2;
    if (rx <= 0 || ry <= 0) return false;
    const nx = (x - (box.x + rx)) / rx;
    const ny = (y - (box.y + ry)) / ry;
    return nx * nx + ny * ny <= 1;
  },
};
