// Keeps a store's own spatial index in line with its lists, touching only what changed: a list
// that kept its identity is skipped, and inside a changed list only records that are new.
import { getIndexBounds } from '../kinds/dispatch';
import { SpatialHash } from '../hit/spatialHash';
import type { Drawable } from '../model';
import type { ItemListKey, StoreLists } from './state';

function sameIdsInOrder(a: readonly Drawable[], b: readonly Drawable[]): boolean {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; i++) if (a[i].id !== b[i].id) return false;
  return true;
}

function isPrefix(prefix: readonly Drawable[], list: readonly Drawable[]): boolean {
  if (prefix.length > list.length) return false;
  for (let i = 0; i < prefix.length; i++) if (prefix[i] !== list[i]) return false;
  return true;
}

export class StoreSpatialIndex {
  readonly hash: SpatialHash;
  private readonly keys: readonly ItemListKey[];
  private readonly seen: Partial<Record<ItemListKey, readonly Drawable[]>> = {};

  /** `keys`: the item lists that enter the index. */
  constructor(keys: readonly ItemListKey[], hash = new SpatialHash()) {
    this.keys = keys;
    this.hash = hash;
  }

  /**
   * Text boxes are measured: when fonts load their boxes grow or shrink, so the text items seen
   * last are placed again.
   */
  remeasure(): void {
    for (const item of this.seen.textItems ?? []) this.put(item);
  }

  sync(lists: StoreLists): void {
    for (const key of this.keys) {
      const list = lists[key] as readonly Drawable[];
      const before = this.seen[key] ?? [];
      if (list === before) continue;
      this.syncList(before, list);
      this.seen[key] = list;
    }
  }

  private syncList(before: readonly Drawable[], list: readonly Drawable[]): void {
    // Appends and updates in place keep every old id: no removals to look for.
    if (isPrefix(before, list)) {
      for (let i = before.length; i < list.length; i++) this.put(list[i]);
      return;
    }
    if (sameIdsInOrder(before, list)) {
      list.forEach((item, i) => item !== before[i] && this.put(item));
      return;
    }
    const present = new Set<string>();
    const old = new Set(before);
    for (const item of list) {
      present.add(item.id);
      if (!old.has(item)) this.put(item);
    }
    for (const item of before) if (!present.has(item.id)) this.hash.remove(item.id);
  }

  private put(item: Drawable): void {
    const box = getIndexBounds(item);
    if (box) this.hash.update(item.id, box);
    else this.hash.remove(item.id);
  }
}
