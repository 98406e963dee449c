// The store's typed per-kind operations reached by an item's kind, for gestures that handle
// items of any kind alike.
import { ITEM_KINDS, kindOf, WHITEBOARD_KINDS, type ItemKind, type ItemOf } from '../kinds';
import type { Drawable } from '../model';
import type { ItemStore } from '../store/createItemStore';
import type { ItemValues } from '../store/itemOps';
import type { Recording } from '../store/itemStore';
import type { ItemStoreState } from '../store/state';

export function addOfKind<K extends ItemKind>(store: ItemStore, kind: K, values: ItemValues<K>): string {
  return store.addOfKind(kind, values);
}

export function updateOf(store: ItemStore, item: Drawable, changes: Partial<Drawable>, history: Recording): void {
  store.updateOfKind(kindOf(item), item.id, changes, history);
}

export function selectOf(store: ItemStore, item: Drawable): void {
  store.selectOfKind(kindOf(item), item.id);
}

/** Whether the item is still in its list (an undo may have taken it away). */
export function stillStored(state: ItemStoreState, item: Drawable): boolean {
  return (state[ITEM_KINDS[kindOf(item)].list] as readonly Drawable[]).some((i) => i.id === item.id);
}

export function deleteOf(store: ItemStore, item: Drawable): void {
  store.deleteOfKind(kindOf(item), item.id);
}

/** Kinds in the order the keys and the delete button look for a single selection. */
export const SINGLE_SELECTION_ORDER: readonly ItemKind[] = WHITEBOARD_KINDS;

/** The first single-selected item in `kinds` order, or null. */
export function firstSingleSelected(
  state: ItemStoreState,
  kinds: readonly ItemKind[] = SINGLE_SELECTION_ORDER,
): Drawable | null {
  for (const kind of kinds) {
    const id = state[ITEM_KINDS[kind].selection];
    if (!id) continue;
    const list = state[ITEM_KINDS[kind].list] as readonly ItemOf<typeof kind>[];
    const item = list.find((i) => i.id === id);
    if (item) return item;
  }
  return null;
}

/** Every single-selected item, in `SINGLE_SELECTION_ORDER`. */
export function singleSelectedItems(state: ItemStoreState): Drawable[] {
  const out: Drawable[] = [];
  for (const kind of SINGLE_SELECTION_ORDER) {
    const id = state[ITEM_KINDS[kind].selection];
    const item = id && (state[ITEM_KINDS[kind].list] as readonly Drawable[]).find((i) => i.id === id);
    if (item) out.push(item);
  }
  return out;
}
