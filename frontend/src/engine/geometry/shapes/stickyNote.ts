import { roundedPolygonPath, type PathSink } from '../path';
import { boxContains, type Box } from '../rect';
import type { ShapeGeometry } from './kind';
import { traceRectTextArea } from './rectangle';

const MAX_FOLD = 20;
const FOLD_SHARE = 0.12;
/** The shade painted over the folded corner, whatever the note's fill. */
export const STICKY_FOLD_SHADE = 'rgba(0,0,0,0.08)';

export function foldSize(box: Box): number {
  return Math.min(MAX_FOLD, Math.min(box.width, box.height) * FOLD_SHARE);
}

function traceNoteBody(sink: PathSink, box: Box): void {
  const f = foldSize(box);
  const { x, y, width: w, height: h } = box;
  roundedPolygonPath(
    sink,
    [
      { x, y },
      { x: x + w - f, y },
      { x: x + w, y: y + f },
      { x: x + w, y: y + h },
      { x, y: y + h },
    ],
    0,
  );
}

export function traceFold(sink: PathSink, box: Box): void {
  const f = foldSize(box);
  const { x, y, width: w } = box;
  roundedPolygonPath(
    sink,
    [
      { x: x + w - f, y },
      { x: x + w - f, y: y + f },
      { x: x + w, y: y + f },
    ],
    0,
  );
}

export const stickyNote: ShapeGeometry = {
  traceBody: traceNoteBody,
  // The border follows the body itself, not an inset copy.
  traceBorder: traceNoteBody,
  traceTextArea: traceRectTextArea,
  contains: boxContains,
};
