// Which option bar the overlay shows over its single selection, and where it hangs. The overlay's
// canvas has the identity view, so an item's own coordinates are already page coordinates.
import { getDrawableBounds } from '../../engine/kinds';
import type { Drawable } from '../../engine/model';
import type { ItemStoreState } from '../../engine/store';

type Point = { x: number; y: number };
type Box = Point & { width: number; height: number };

type SelectionBar =
  | { kind: 'shape' | 'arrow' | 'line' | 'stroke'; id: string; at: Point }
  | { kind: 'shape-text' | 'text'; id: string; box: Box };

type BarState = Pick<
  ItemStoreState,
  | 'shapes'
  | 'penStrokes'
  | 'highlighterStrokes'
  | 'lineStrokes'
  | 'arrowStrokes'
  | 'textItems'
  | 'selectedShapeId'
  | 'selectedPenStrokeId'
  | 'selectedHighlighterStrokeId'
  | 'selectedLineStrokeId'
  | 'selectedArrowStrokeId'
  | 'selectedTextItemId'
  | 'selectedIds'
  | 'isDragging'
  | 'isDrawing'
  | 'isRotating'
  | 'isEditingShapeText'
>;

const find = <T extends { id: string }>(list: readonly T[], id: string | null) =>
  id ? (list.find((item) => item.id === id) ?? null) : null;

const topCentre = (item: Drawable): Point | null => {
  const b = getDrawableBounds(item);
  return b ? { x: b.x + b.width / 2, y: b.y } : null;
};

/** A segment's bar stands over its middle, at the height of its upper end. */
const middleOfEnds = (e: { startX: number; startY: number; endX: number; endY: number }): Point => ({
  x: (e.startX + e.endX) / 2,
  y: Math.min(e.startY, e.endY),
});

/** A text item's toolbar is measured on a box wide enough to type into, wider still while empty. */
const TEXT_MIN_WIDTH_EMS = 5;
const BLANK_TEXT_MIN_WIDTH_EMS = 10;

export function selectionBars(state: BarState, tool: string): SelectionBar[] {
  const out: SelectionBar[] = [];
  // A multi-selection has no bar here.
  if (state.selectedIds.size > 0) return out;
  const moving = state.isDragging || state.isRotating;
  const picking = tool === 'select';

  const shape = find(state.shapes, state.selectedShapeId);
  if (shape && state.isEditingShapeText) {
    out.push({
      kind: 'shape-text',
      id: shape.id,
      box: { x: shape.x, y: shape.y, width: shape.width, height: shape.height },
    });
  } else if (shape && (tool === 'shapes' || picking) && !moving) {
    const at = topCentre(shape);
    if (at) out.push({ kind: 'shape', id: shape.id, at });
  }

  const segmentsShown = !moving && !state.isDrawing;
  const arrow = find(state.arrowStrokes, state.selectedArrowStrokeId);
  if (arrow && (tool === 'arrow' || picking) && segmentsShown)
    out.push({ kind: 'arrow', id: arrow.id, at: middleOfEnds(arrow) });
  const line = find(state.lineStrokes, state.selectedLineStrokeId);
  if (line && (tool === 'line' || picking) && segmentsShown)
    out.push({ kind: 'line', id: line.id, at: middleOfEnds(line) });

  const text = find(state.textItems, state.selectedTextItemId);
  const textBox = text && getDrawableBounds(text);
  if (text && textBox && (tool === 'text' || picking)) {
    const ems = text.text.trim() === '' ? BLANK_TEXT_MIN_WIDTH_EMS : TEXT_MIN_WIDTH_EMS;
    out.push({ kind: 'text', id: text.id, box: { ...textBox, width: Math.max(textBox.width, ems * text.fontSize) } });
  }

  if (!moving) {
    const pen = find(state.penStrokes, state.selectedPenStrokeId);
    const highlighter = find(state.highlighterStrokes, state.selectedHighlighterStrokeId);
    const stroke =
      (pen && (tool === 'pen' || picking) && pen) ||
      (highlighter && (tool === 'highlighter' || picking) && highlighter);
    const at = stroke && topCentre(stroke);
    if (stroke && at) out.push({ kind: 'stroke', id: stroke.id, at });
  }
  return out;
}
