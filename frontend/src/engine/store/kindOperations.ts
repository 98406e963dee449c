// addX, updateX, deleteX, replaceX, selectX and getSelectedX of every kind, named and typed from
// the kind table, so a new kind gets its operations without touching the store.
import type { IsReplaceable } from '../kinds/table';
import type { Drawable } from '../model';
import {
  addItem,
  deleteItem,
  deleteShape,
  getSelectedItem,
  replaceItem,
  selectItem,
  updateItem,
  type ItemValues,
} from './itemOps';
import type { ItemStoreCore, Recording } from './itemStore';
import { ALL_KINDS, ITEM_KINDS, type ItemKind, type ItemOf, type StoreNameOf } from './kinds';

type Named<K extends ItemKind, Verb extends string, F> = { [P in `${Verb}${StoreNameOf<K>}`]: F };

export type KindOperations<K extends ItemKind> = Named<K, 'add', (values: ItemValues<K>) => string> &
  Named<K, 'update', (id: string, changes: Partial<ItemOf<K>>, history: Recording) => void> &
  Named<K, 'delete', (id: string) => void> &
  Named<K, 'select', (id: string | null) => void> &
  Named<K, 'getSelected', () => ItemOf<K> | null> &
  (IsReplaceable<K> extends true ? Named<K, 'replace', (id: string, items: readonly ItemOf<K>[]) => void> : unknown);

type UnionToIntersection<U> = (U extends unknown ? (k: U) => void : never) extends (k: infer I) => void ? I : never;

/** The operations of every kind together. */
export type PerKindOperations = UnionToIntersection<{ [K in ItemKind]: KindOperations<K> }[ItemKind]>;

function kindOperations<K extends ItemKind>(core: ItemStoreCore, kind: K): Record<string, unknown> {
  const name = ITEM_KINDS[kind].storeName;
  const ops: Record<string, unknown> = {
    [`add${name}`]: (values: ItemValues<K>) => addItem(core, kind, values),
    [`update${name}`]: (id: string, changes: Partial<ItemOf<K>>, history: Recording) =>
      updateItem(core, kind, id, changes, history),
    [`delete${name}`]: (id: string) => deleteItem(core, kind, id),
    [`select${name}`]: (id: string | null) => selectItem(core, kind, id),
    [`getSelected${name}`]: () => getSelectedItem(core, kind),
  };
  if (ITEM_KINDS[kind].replaceable)
    ops[`replace${name}`] = (id: string, items: readonly ItemOf<K>[]) => replaceItem(core, kind, id, items);
  return ops;
}

export function perKindOperations(core: ItemStoreCore): PerKindOperations {
  const all: Record<string, unknown> = {};
  for (const kind of ALL_KINDS) Object.assign(all, kindOperations(core, kind));
  // The names above are built from the same table as the type, kind by kind.
  return all as PerKindOperations;
}

/** Kind-generic forms, for callers that dispatch over the kind table (the eraser, the gestures). */
export interface GenericKindOperations {
  addOfKind<K extends ItemKind>(kind: K, values: ItemValues<K>): string;
  /** Changes of a record of any kind; the kind's own fields are for the caller to match. */
  updateOfKind(kind: ItemKind, id: string, changes: Partial<Drawable>, history: Recording): void;
  selectOfKind(kind: ItemKind, id: string | null): void;
  deleteOfKind<K extends ItemKind>(kind: K, id: string): void;
  replaceOfKind<K extends ItemKind>(kind: K, id: string, items: readonly ItemOf<K>[]): void;
}

export function genericKindOperations(core: ItemStoreCore): GenericKindOperations {
  return {
    addOfKind: (kind, values) => addItem(core, kind, values),
    updateOfKind: (kind, id, changes, history) => updateItem(core, kind, id, changes, history),
    selectOfKind: (kind, id) => selectItem(core, kind, id),
    deleteOfKind: (kind, id) => (kind === 'shape' ? deleteShape(core, id) : deleteItem(core, kind, id)),
    replaceOfKind: (kind, id, items) => replaceItem(core, kind, id, items),
  };
}
