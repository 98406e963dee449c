// The surface's own copy buffer: records as they were when copied, pasted again and again with
// a growing offset. Nothing goes to the system clipboard.
import { DRAWN_KINDS, kindOf, moduleOfKind, withKind } from '../kinds';
import { isArrowStroke, type ArrowStroke, type Drawable } from '../model';
import type { ItemStore } from '../store/createItemStore';
import { addOfKind, firstSingleSelected } from './storeAccess';

/** Each paste lands this much further right and down than the one before. */
export const PASTE_OFFSET = 20;
/** The drawn kinds are copied; images and effects are not. */
const COPIED_KINDS = DRAWN_KINDS;

const LINK_FIELDS = [
  'sourceShapeId',
  'sourcePort',
  'targetShapeId',
  'targetPort',
] as const satisfies readonly (keyof ArrowStroke)[];

/**
 * The values a paste adds: nested records copied, so that the paste shares nothing with the
 * original, and a connector's links to shapes dropped.
 */
function pasteValues<T extends Drawable>(item: T): Omit<T, 'id' | 'zIndex'> {
  const { id: _id, zIndex: _z, ...values } = structuredClone(item);
  if (isArrowStroke(item)) for (const key of LINK_FIELDS) Reflect.deleteProperty(values, key);
  return values;
}

export class SurfaceClipboard {
  private records: Drawable[] = [];
  private pastes = 0;

  get isEmpty(): boolean {
    return this.records.length === 0;
  }

  /** Copies the selection; false when nothing copyable is selected. */
  copy(store: ItemStore): boolean {
    const state = store.getState();
    const picked =
      state.selectedIds.size > 0
        ? store.getSelectedItems().filter((item) => COPIED_KINDS.includes(kindOf(item)))
        : [firstSingleSelected(state, COPIED_KINDS)].filter((i): i is Drawable => i !== null);
    if (picked.length === 0) return false;
    this.records = picked;
    this.pastes = 0;
    return true;
  }

  paste(store: ItemStore): void {
    const o = (this.pastes + 1) * PASTE_OFFSET;
    const added: string[] = [];
    for (const record of this.records) {
      if (!COPIED_KINDS.includes(kindOf(record))) continue;
      added.push(
        withKind(record, (kind, item) => addOfKind(store, kind, pasteValues(moduleOfKind(kind).moveBy(item, o, o)))),
      );
    }
    if (added.length > 1) store.selectMultiple(added);
    this.pastes += 1;
  }
}
