import { zIndexOf } from './ids';
import { ITEM_LIST_KEYS, type ArrowStroke, type Drawable, type ItemListKey, type ItemLists } from './types';

/** How far above the higher of its two shapes a connector is drawn. */
const CONNECTOR_LIFT = 0.5;

/** The lists concatenated in drawing-order tie-break order. */
export function concatItemLists(lists: ItemLists): Drawable[] {
  return ITEM_LIST_KEYS.flatMap((key): readonly Drawable[] => lists[key] ?? []);
}

const isConnector = (arrow: ArrowStroke): boolean =>
  arrow.sourceShapeId !== undefined || arrow.targetShapeId !== undefined;

/**
 * Every item of a store, bottom first: ascending zIndex, ties kept in list order, and each
 * connector drawn just above the higher of the shapes it joins when it would otherwise be below.
 * Stored zIndex values are left alone.
 */
export function allDrawables(lists: ItemLists): Drawable[] {
  const all = concatItemLists(lists);
  const z = all.map(zIndexOf);
  const effective = z.slice();

  if (lists.arrowStrokes.some(isConnector)) {
    const shapeZ = new Map<string, number>();
    for (const shape of lists.shapes) shapeZ.set(shape.id, zIndexOf(shape));
    const zOfShape = (id: string | undefined) => (id === undefined ? 0 : (shapeZ.get(id) ?? 0));
    const firstArrow =
      lists.shapes.length + lists.penStrokes.length + lists.highlighterStrokes.length + lists.lineStrokes.length;
    lists.arrowStrokes.forEach((arrow, k) => {
      if (!isConnector(arrow)) return;
      const h = Math.max(zOfShape(arrow.sourceShapeId), zOfShape(arrow.targetShapeId));
      const i = firstArrow + k;
      if (z[i] <= h) effective[i] = h + CONNECTOR_LIFT;
    });
  }

  // Sorting by zIndex and then again, stably, by the effective value is the same as one sort by
  // (effective value, zIndex, concatenation position).
  const indices = all.map((_, i) => i);
  indices.sort((a, b) => effective[a] - effective[b] || z[a] - z[b] || a - b);
  return indices.map((i) => all[i]);
}

/** Every list of a store, none left out. */
type AllLists = Required<ItemLists>;

/**
 * The lists `keys` names, each passed through `each` (by default as it is), which keeps a list's
 * records (a filter, a copy). Missing lists read as empty.
 */
export function mapLists<K extends ItemListKey>(
  lists: Partial<Pick<AllLists, K>>,
  keys: readonly K[],
  each: (list: readonly Drawable[]) => readonly Drawable[] = (list) => list,
): Pick<AllLists, K> {
  const out: Partial<Record<ItemListKey, readonly Drawable[]>> = {};
  for (const key of keys) out[key] = each(lists[key] ?? []);
  // Built by a loop over `keys`, and `each` keeps every list's records: the compiler follows
  // neither.
  return out as Pick<AllLists, K>;
}
