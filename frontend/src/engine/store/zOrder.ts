// Layer moves of the selection. Each takes every item of the store (in list order) and the ids
// of the selection and answers the new zIndex of each moved item, or nothing when nothing moves.
import { zIndexOf, type Drawable } from '../model';
import { Z_HALF_STEP } from './constants';

export type ZChanges = Map<string, number>;

interface Split {
  ordered: Drawable[];
  selected: Drawable[];
}

function split(items: readonly Drawable[], selectedIds: ReadonlySet<string>): Split {
  // A stable sort keeps equal zIndex values in list order.
  const ordered = items.slice().sort((a, b) => zIndexOf(a) - zIndexOf(b));
  return { ordered, selected: ordered.filter((item) => selectedIds.has(item.id)) };
}

const shiftAll = (selected: Drawable[], delta: number): ZChanges =>
  new Map(selected.map((item) => [item.id, zIndexOf(item) + delta]));

/** The selection moves just above the first item above its top, keeping its inner order. */
export function bringForward(items: readonly Drawable[], selectedIds: ReadonlySet<string>): ZChanges | null {
  const { ordered, selected } = split(items, selectedIds);
  if (selected.length === 0) return null;
  const top = zIndexOf(selected[selected.length - 1]);
  const next = ordered.find((item) => !selectedIds.has(item.id) && zIndexOf(item) > top);
  if (!next) return null;
  return shiftAll(selected, zIndexOf(next) + Z_HALF_STEP - top);
}

/** The selection moves just below the highest item below its bottom. */
export function sendBackward(items: readonly Drawable[], selectedIds: ReadonlySet<string>): ZChanges | null {
  const { ordered, selected } = split(items, selectedIds);
  if (selected.length === 0) return null;
  const bottom = zIndexOf(selected[0]);
  const prev = ordered.findLast((item) => !selectedIds.has(item.id) && zIndexOf(item) < bottom);
  if (!prev) return null;
  return shiftAll(selected, zIndexOf(prev) - Z_HALF_STEP - bottom);
}

/** The selection gets m + 1, m + 2, ... above the highest zIndex m of the store. */
export function bringToFront(items: readonly Drawable[], selectedIds: ReadonlySet<string>): ZChanges | null {
  const { ordered, selected } = split(items, selectedIds);
  if (selected.length === 0) return null;
  const m = zIndexOf(ordered[ordered.length - 1]);
  return new Map(selected.map((item, i) => [item.id, m + 1 + i]));
}

/** The k selected items get b - k, ..., b - 1 below the lowest zIndex b of the store. */
export function sendToBack(items: readonly Drawable[], selectedIds: ReadonlySet<string>): ZChanges | null {
  const { ordered, selected } = split(items, selectedIds);
  if (selected.length === 0) return null;
  const b = zIndexOf(ordered[0]);
  const k = selected.length;
  return new Map(selected.map((item, i) => [item.id, b - k + i]));
}

/** The list with moved items replaced by new records; the same list when none of it moved. */
export function applyZChanges<T extends Drawable>(list: readonly T[], changes: ZChanges): readonly T[] {
  let result: T[] | null = null;
  list.forEach((item, i) => {
    const z = changes.get(item.id);
    if (z === undefined || z === item.zIndex) return;
    result ??= list.slice();
    result[i] = { ...item, zIndex: z };
  });
  return result ?? list;
}
