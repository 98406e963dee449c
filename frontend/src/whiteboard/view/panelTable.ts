// Which floating panels the whiteboard shows over its items, and the world point each hangs on.
// Items under a drag are read from the render engine's live drag state, so their panels go with
// them frame by frame instead of waiting for the drop.
import { getDrawableBounds } from '../../engine/kinds';
import type { Drawable } from '../../engine/model';
import type { ItemStoreState } from '../../engine/store';

type BoardPanelKind =
  'image' | 'callout' | 'shape' | 'arrow' | 'line' | 'pen-drawing' | 'pen-selected' | 'text' | 'shape-text';

interface BoardPanel {
  kind: BoardPanelKind;
  /** The item the panel edits; null for the drawing-mode pen panel. */
  id: string | null;
  /** World point the panel hangs on (null for the drawing-mode pen panel, fixed on screen). */
  at: { x: number; y: number } | null;
  /** The item's world box, for panels that measure it (the image toolbar, the text panels). */
  box?: { width: number; height: number };
}

type PanelState = Pick<
  ItemStoreState,
  | 'shapes'
  | 'penStrokes'
  | 'highlighterStrokes'
  | 'lineStrokes'
  | 'arrowStrokes'
  | 'whiteboardImages'
  | 'textItems'
  | 'selectedTextItemId'
  | 'selectedShapeId'
  | 'selectedPenStrokeId'
  | 'selectedHighlighterStrokeId'
  | 'selectedLineStrokeId'
  | 'selectedArrowStrokeId'
  | 'selectedWhiteboardImageId'
  | 'selectedIds'
  | 'isDrawing'
  | 'isRotating'
  | 'isEditingShapeText'
>;

export interface PanelInputs {
  state: PanelState;
  tool: string;
  /** Items as a drag in progress shows them (the render engine's override), or null. */
  dragged: ReadonlyMap<string, Drawable> | null;
  /** A text item or a shape's text is being typed. */
  editingText: boolean;
}

function find<T extends Drawable>(list: readonly T[], id: string | null, dragged: PanelInputs['dragged']): T | null {
  if (!id) return null;
  const stored = list.find((item) => item.id === id);
  if (!stored) return null;
  return (dragged?.get(id) as T | undefined) ?? stored;
}

const topCentre = (item: Drawable) => {
  const b = getDrawableBounds(item);
  return b ? { x: b.x + b.width / 2, y: b.y } : null;
};

const middleOfEnds = (e: { startX: number; startY: number; endX: number; endY: number }) => ({
  x: (e.startX + e.endX) / 2,
  y: Math.min(e.startY, e.endY),
});

/** A text item's panel is measured on a box wide enough to type into, wider still while empty. */
const TEXT_MIN_WIDTH_EMS = 5;
const BLANK_TEXT_MIN_WIDTH_EMS = 10;

/**
 * The panels to show, one row per panel kind. A turning item shows none; an item being drawn
 * none but the pen's own drawing bar; the image toolbar and the item bars go along with a drag.
 */
export function boardPanels({ state, tool, dragged, editingText }: PanelInputs): BoardPanel[] {
  const out: BoardPanel[] = [];
  if (state.isRotating) return out;
  if (tool === 'pen' || tool === 'highlighter') out.push({ kind: 'pen-drawing', id: null, at: null });
  if (state.isDrawing || state.selectedIds.size > 0) return out;

  // The text panels stay up while the text is typed: restyling is what they are for.
  const moving = dragged !== null && dragged.size > 0;
  const text = find(state.textItems, state.selectedTextItemId, dragged);
  const textBox = text && getDrawableBounds(text);
  if (text && textBox && (tool === 'text' || tool === 'select') && !moving) {
    const ems = text.text.trim() === '' ? BLANK_TEXT_MIN_WIDTH_EMS : TEXT_MIN_WIDTH_EMS;
    out.push({
      kind: 'text',
      id: text.id,
      at: { x: textBox.x, y: textBox.y },
      box: { width: Math.max(textBox.width, ems * text.fontSize), height: textBox.height },
    });
  }
  const edited = state.isEditingShapeText ? find(state.shapes, state.selectedShapeId, dragged) : null;
  if (edited)
    out.push({
      kind: 'shape-text',
      id: edited.id,
      at: { x: edited.x, y: edited.y },
      box: { width: edited.width, height: edited.height },
    });
  if (editingText) return out;

  const image = tool === 'select' ? find(state.whiteboardImages, state.selectedWhiteboardImageId, dragged) : null;
  if (image)
    out.push({
      kind: 'image',
      id: image.id,
      at: { x: image.x, y: image.y },
      box: { width: image.width, height: image.height },
    });

  const shape = find(state.shapes, state.selectedShapeId, dragged);
  if (shape && !state.isEditingShapeText) {
    const at = topCentre(shape);
    if (at) out.push({ kind: shape.type === 'callout' ? 'callout' : 'shape', id: shape.id, at });
  }
  if (!state.selectedShapeId) {
    const arrow = find(state.arrowStrokes, state.selectedArrowStrokeId, dragged);
    if (arrow) out.push({ kind: 'arrow', id: arrow.id, at: middleOfEnds(arrow) });
    const line = find(state.lineStrokes, state.selectedLineStrokeId, dragged);
    if (line) out.push({ kind: 'line', id: line.id, at: middleOfEnds(line) });
  }
  const stroke =
    find(state.penStrokes, state.selectedPenStrokeId, dragged) ??
    find(state.highlighterStrokes, state.selectedHighlighterStrokeId, dragged);
  if (stroke && !out.some((p) => p.kind === 'pen-drawing')) {
    const b = getDrawableBounds(stroke);
    if (b) out.push({ kind: 'pen-selected', id: stroke.id, at: { x: b.x + b.width / 2, y: b.y } });
  }
  return out;
}
