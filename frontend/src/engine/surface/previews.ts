// The previews of a gesture in progress, in the shape the render engine takes them.
import { getPortOf } from '../connectors/ports';
import type { Surface } from '../hit/surface';
import type { Gesture, SurfacePreviews } from './types';

/** What the render engine draws for the gesture under way. */
export function previewsOf(g: Gesture, surface: Surface): SurfacePreviews {
  const out: SurfacePreviews = {};
  if (g.kind === 'box')
    out.drawing = { isDrawing: true, startX: g.start.x, startY: g.start.y, currentX: g.corner.x, currentY: g.corner.y };
  if (g.kind === 'segment') {
    const seg = { isDrawing: true, startX: g.start.x, startY: g.start.y, endX: g.end.x, endY: g.end.y };
    if (g.tool === 'line') out.lineDrawing = seg;
    else out.arrowDrawing = seg;
  }
  if (g.kind === 'effect') out.effectDrawing = { isDrawing: true, currentPoints: g.points };
  if (g.kind === 'stroke') {
    const points = { isDrawing: true, currentPoints: g.capture.points };
    if (g.capture.tool === 'pen') out.penDrawing = points;
    else out.highlighterDrawing = points;
  }
  if (g.kind === 'connector') {
    const from = getPortOf(g.press.shape, g.press.direction, surface) ?? g.press;
    out.connectorDrawing = {
      isDrawing: true,
      startX: from.x,
      startY: from.y,
      endX: g.end.x,
      endY: g.end.y,
      sourceShapeId: g.press.shape.id,
      sourcePort: g.press.direction,
      snapTarget: g.snap
        ? { shapeId: g.snap.shape.id, port: g.snap.port.direction, x: g.snap.port.x, y: g.snap.port.y }
        : null,
    };
  }
  return out;
}
