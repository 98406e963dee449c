// The surface's own copy buffer: records as they were when copied, pasted again and again with
// a growing offset. Nothing goes to the system clipboard.
import { kindOf, moduleOf, type ItemKind } from '../kinds';
import type { ArrowStroke, Drawable } from '../model';
import type { ItemStore } from '../store/createItemStore';
import { addOfKind, firstSingleSelected } from './storeAccess';

/** Each paste lands this much further right and down than the one before. */
export const PASTE_OFFSET = 20;
const COPIED_KINDS: readonly ItemKind[] = [
  'shape',
  'penStroke',
  'highlighterStroke',
  'lineStroke',
  'arrowStroke',
  'textItem',
];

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
      const kind = kindOf(record);
      if (!COPIED_KINDS.includes(kind)) continue;
      // Nested records are copied so that the paste shares nothing with the original.
      const {
        id: _id,
        zIndex: _z,
        ...values
      } = structuredClone(moduleOf(record).moveBy(record, o, o)) as Drawable & Partial<ArrowStroke>;
      if (kind === 'arrowStroke') {
        delete values.sourceShapeId;
        delete values.sourcePort;
        delete values.targetShapeId;
        delete values.targetPort;
      }
      added.push(addOfKind(store, kind, values as never));
    }
    if (added.length > 1) store.selectMultiple(added);
    this.pastes += 1;
  }
}
