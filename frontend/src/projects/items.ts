// The item lists each kind of project writes, in the order written: the kind table's lists but
// those of the other surface's own kinds. The editor-only spotlights and insets are never part of
// a project.
import type { EditorListKey, WhiteboardListKey } from '../engine/kinds';
import type { ItemLists } from '../engine/model';

/** Screenshot and video-annotation projects. */
export type EditorItemLists = Required<Pick<ItemLists, EditorListKey>>;

export type WhiteboardItemLists = Pick<ItemLists, WhiteboardListKey>;

export { EDITOR_LIST_KEYS, WHITEBOARD_LIST_KEYS } from '../engine/kinds';

export function pickLists<K extends string>(
  source: Partial<Record<K, readonly unknown[]>>,
  keys: readonly K[],
): Record<K, readonly unknown[]> {
  const out = {} as Record<K, readonly unknown[]>;
  for (const key of keys) out[key] = source[key] ?? [];
  return out;
}

export function emptyLists<K extends string>(keys: readonly K[]): Record<K, never[]> {
  const out = {} as Record<K, never[]>;
  for (const key of keys) out[key] = [];
  return out;
}
