// Where the editor's selection bars hang and what their fields accept, apart from the components
// so the rules can be checked on their own.
import { getDrawableBounds } from '../../engine/kinds';
import type { Drawable } from '../../engine/model';
import type { ItemStoreState } from '../../engine/store';

interface Box {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** The box around every given item that has one, in item coordinates; null when none has. */
export function selectionBox(items: readonly Drawable[]): Box | null {
  let x0 = Infinity;
  let y0 = Infinity;
  let x1 = -Infinity;
  let y1 = -Infinity;
  for (const item of items) {
    const b = getDrawableBounds(item);
    if (!b) continue;
    x0 = Math.min(x0, b.x);
    y0 = Math.min(y0, b.y);
    x1 = Math.max(x1, b.x + b.width);
    y1 = Math.max(y1, b.y + b.height);
  }
  return x1 >= x0 && y1 >= y0 ? { x: x0, y: y0, width: x1 - x0, height: y1 - y0 } : null;
}

const MIN_ATTACHMENT_SIDE = 20;
const MAX_ATTACHMENT_SIDE = 10000;

/** A typed attachment side: whole digits within the allowed sides, else null (the field reverts). */
export function attachmentSide(text: string): number | null {
  if (!/^\d+$/.test(text.trim())) return null;
  const n = Number(text.trim());
  return n >= MIN_ATTACHMENT_SIDE && n <= MAX_ATTACHMENT_SIDE ? n : null;
}

/** What the W and H fields let through as they are typed: digits only. */
export const digitsOnly = (text: string): string => text.replace(/\D+/g, '');

/** The round delete button of an inset or a spotlight: 8 right of and 16 above its top-right corner. */
export function overlayDeleteAt(box: { right: number; top: number }): { left: number; top: number } {
  return { left: box.right + 8, top: box.top - 16 };
}

/** A text item's bar is measured on a box wide enough to type into, wider still while empty. */
const TEXT_MIN_WIDTH_EMS = 5;
const BLANK_TEXT_MIN_WIDTH_EMS = 10;

/** The text bar over the selection, with the box it hangs on in image pixels, or null. */
export function textBar(
  state: Pick<ItemStoreState, 'textItems' | 'shapes' | 'selectedTextItemId' | 'selectedShapeId' | 'isEditingShapeText'>,
  tool: string,
): { kind: 'text' | 'shape-text'; id: string; box: { x: number; y: number; width: number; height: number } } | null {
  if (state.isEditingShapeText) {
    const shape = state.shapes.find((s) => s.id === state.selectedShapeId);
    if (shape)
      return {
        kind: 'shape-text',
        id: shape.id,
        box: { x: shape.x, y: shape.y, width: shape.width, height: shape.height },
      };
  }
  if (tool !== 'text' && tool !== 'select') return null;
  const text = state.textItems.find((i) => i.id === state.selectedTextItemId);
  const box = text && getDrawableBounds(text);
  if (!text || !box) return null;
  const ems = text.text.trim() === '' ? BLANK_TEXT_MIN_WIDTH_EMS : TEXT_MIN_WIDTH_EMS;
  return { kind: 'text', id: text.id, box: { ...box, width: Math.max(box.width, ems * text.fontSize) } };
}
