// Moving the selection by a nudge: every selected item moves without history and the burst
// records one step for the whole run of key presses.
import { getMovePatch } from '../keys/keyboardShortcuts';
import type { Nudge } from '../keys/nudge';
import type { NudgeBurst } from '../keys/nudgeBurst';
import type { ItemStore } from '../store/createItemStore';
import { singleSelectedItems, updateOf } from './storeAccess';

export function nudgeSelection(store: ItemStore, burst: NudgeBurst, { dx, dy }: Nudge): boolean {
  const state = store.getState();
  const items = state.selectedIds.size > 0 ? store.getSelectedItems() : singleSelectedItems(state);
  if (items.length === 0) return false;
  for (const item of items) {
    const patch = getMovePatch(item, dx, dy);
    if (patch) updateOf(store, item, patch, 'skip');
  }
  for (const item of items) {
    const shape = store.getState().shapes.find((s) => s.id === item.id);
    if (shape) store.updateConnectedArrows(shape.id, shape);
  }
  burst.moved();
  return true;
}
