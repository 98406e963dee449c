// The item kinds of the engine. Adding a kind means adding its module here.
import type { Drawable, ItemListKey } from '../model';
import { arrowKind } from './arrow';
import { effectKind } from './effect';
import { highlighterKind } from './highlighter';
import { screenshotImageKind, whiteboardImageKind } from './image';
import { lineKind } from './line';
import type { KindModule, SelectionKey } from './module';
import { penKind } from './pen';
import { shapeKind } from './shape';
import { textKind } from './text';

type Unnamed<T> = Exclude<
  ItemListKey,
  { [K in keyof T]: T[K] extends { readonly list: infer L } ? L : never }[keyof T]
>;

/**
 * The table, which must name every list of the model: each kind names the list that holds its
 * records (`KindModule.list`), and a list no kind names shows as `unnamed` in the error. The
 * kinds' order is the model's list order (checked by the kinds' tests).
 */
function namingEveryList<const T extends Record<string, { readonly list: ItemListKey }>>(
  table: T & ([Unnamed<T>] extends [never] ? unknown : { unnamed: Unnamed<T> }),
): T {
  return table;
}

export const ITEM_KINDS = namingEveryList({
  shape: shapeKind,
  penStroke: penKind,
  highlighterStroke: highlighterKind,
  lineStroke: lineKind,
  arrowStroke: arrowKind,
  textItem: textKind,
  whiteboardImage: whiteboardImageKind,
  screenshotImage: screenshotImageKind,
  effectRegion: effectKind,
} as const);

export type ItemKind = keyof typeof ITEM_KINDS;
/** The record type of a kind, read off its module. */
export type ItemOf<K extends ItemKind> = (typeof ITEM_KINDS)[K] extends KindModule<infer T, string> ? T : never;
/** The suffix of a kind's store operations. */
export type StoreNameOf<K extends ItemKind> = (typeof ITEM_KINDS)[K]['storeName'];
/** Whether the store can put pieces in place of a kind's item. */
export type IsReplaceable<K extends ItemKind> = (typeof ITEM_KINDS)[K]['replaceable'];

export const ALL_KINDS = Object.keys(ITEM_KINDS) as ItemKind[];

/** The item lists of the editor's store, in the table's order. */
export const LIST_KEYS: readonly ItemListKey[] = ALL_KINDS.map((kind) => ITEM_KINDS[kind].list);

/** The lists of kinds only the editor's store keeps. */
const EDITOR_ONLY_LISTS: ReadonlySet<string> = new Set(
  ALL_KINDS.filter((kind) => ITEM_KINDS[kind].editorOnly).map((kind) => ITEM_KINDS[kind].list),
);

/** The lists of kinds only the whiteboard makes. */
const WHITEBOARD_ONLY_LISTS: ReadonlySet<string> = new Set(
  ALL_KINDS.filter((kind) => ITEM_KINDS[kind].whiteboardOnly).map((kind) => ITEM_KINDS[kind].list),
);

/** The whiteboard's lists: all but those of the editor-only kinds (screenshot attachments). */
export type WhiteboardListKey = Exclude<ItemListKey, 'screenshotImages'>;
export const WHITEBOARD_LIST_KEYS: readonly WhiteboardListKey[] = LIST_KEYS.filter(
  (key): key is WhiteboardListKey => !EDITOR_ONLY_LISTS.has(key),
);

/** The lists of an editor's picture: all but those of the whiteboard-only kinds (its images). */
export type EditorListKey = Exclude<ItemListKey, 'whiteboardImages'>;
export const EDITOR_LIST_KEYS: readonly EditorListKey[] = LIST_KEYS.filter(
  (key): key is EditorListKey => !WHITEBOARD_ONLY_LISTS.has(key),
);

/** Every single-selection field. */
export const SELECTION_KEYS: readonly SelectionKey[] = ALL_KINDS.map((kind) => ITEM_KINDS[kind].selection);

/** The kinds the whiteboard holds, in the table's order: all but the editor-only ones. */
export const WHITEBOARD_KINDS: readonly ItemKind[] = ALL_KINDS.filter((kind) => !ITEM_KINDS[kind].editorOnly);

/** The kinds of an editor's picture, in the table's order: all but the whiteboard-only ones. */
export const EDITOR_KINDS: readonly ItemKind[] = ALL_KINDS.filter((kind) => !ITEM_KINDS[kind].whiteboardOnly);

const drawn = (kind: ItemKind) => !['image', 'effect'].includes(ITEM_KINDS[kind].hitKind);

/** The kinds a person draws (all but images and effects), in the table's order. */
export const DRAWN_KINDS: readonly ItemKind[] = ALL_KINDS.filter(drawn);

/** The single selections adding an item of the kind clears: none for kinds that stay unselected. */
export function clearedOnAdd(kind: ItemKind): readonly SelectionKey[] {
  const rule: KindModule['onAdd'] = ITEM_KINDS[kind].onAdd;
  if (!rule.selects) return [];
  const others = ALL_KINDS.filter((other) => other !== kind && drawn(other));
  return [...others.map((other) => ITEM_KINDS[other].selection), ...(rule.alsoClears ?? [])];
}

const BY_TAG = new Map<string, ItemKind>();
for (const kind of ALL_KINDS) {
  const tag = ITEM_KINDS[kind].tag;
  if (tag !== null) BY_TAG.set(tag, kind);
}

/** The kind of a record by its `type`; anything unknown is a shape. */
export function kindOf(item: Drawable): ItemKind {
  return BY_TAG.get(item.type) ?? 'shape';
}

/** The table indexed by a kind variable K: its functions then take `ItemOf<K>`. */
const TYPED_KINDS: { readonly [K in ItemKind]: KindModule<ItemOf<K>> } = ITEM_KINDS;

/** Calls `handle` with the record's kind and the record typed as one of that kind. */
export function withKind<R>(item: Drawable, handle: <K extends ItemKind>(kind: K, item: ItemOf<K>) => R): R {
  return withKindOf(kindOf(item), item, handle);
}

function withKindOf<K extends ItemKind, R>(
  kind: K,
  item: Drawable,
  handle: <J extends ItemKind>(kind: J, item: ItemOf<J>) => R,
): R {
  const module = TYPED_KINDS[kind];
  // Never thrown: the kind was read off the record's own tag.
  if (!module.owns(item)) throw new Error(`a ${item.type} record is not one of kind ${kind}`);
  return handle(kind, item);
}

/** A kind's module, its functions typed by the kind's records. */
export function moduleOfKind<K extends ItemKind>(kind: K): KindModule<ItemOf<K>> {
  return TYPED_KINDS[kind];
}

/** The module of a record, typed loosely for dispatch over mixed lists. */
export function moduleOf(item: Drawable): KindModule<Drawable> {
  return ITEM_KINDS[kindOf(item)];
}
