// Add, update, delete, replace and select for one item kind at a time.
import { clampWidth, HIGHLIGHTER_WIDTH_RANGE } from './constants';
import { renumberCallouts } from './callouts';
import { detachConnectors } from './connectorLinks';
import type { ItemStoreCore, Recording } from './itemStore';
import { clearedOnAdd, ITEM_KINDS, type ItemKind, type ItemOf } from './kinds';
import { NO_SELECTION, type ItemStoreState, type SingleSelection } from './state';

export type ItemValues<K extends ItemKind> = Omit<ItemOf<K>, 'id' | 'zIndex'>;

/** Pen and highlighter widths always stay within their ranges. */
function clampStrokeWidth<T extends object>(core: ItemStoreCore, kind: ItemKind, fields: T): T {
  const width = (fields as { width?: unknown }).width;
  if (typeof width !== 'number') return fields;
  if (kind === 'penStroke') return { ...fields, width: clampWidth(width, core.config.penWidthRange) };
  if (kind === 'highlighterStroke') return { ...fields, width: clampWidth(width, HIGHLIGHTER_WIDTH_RANGE) };
  return fields;
}

const listOf = <K extends ItemKind>(state: ItemStoreState, kind: K) =>
  state[ITEM_KINDS[kind].list] as readonly ItemOf<K>[];

export function addItem<K extends ItemKind>(core: ItemStoreCore, kind: K, values: ItemValues<K>): string {
  const id = core.generateId();
  const zIndex = core.takeZIndex();
  let item = clampStrokeWidth(core, kind, { ...values, id, zIndex } as ItemOf<K>);
  if (kind === 'screenshotImage') item = { ...item, type: 'screenshot-image' } as ItemOf<K>;
  const state = core.getState();
  const patch: Partial<ItemStoreState> = { [ITEM_KINDS[kind].list]: [...listOf(state, kind), item] };
  if (ITEM_KINDS[kind].onAdd.selects) {
    const selection = patch as Partial<SingleSelection>;
    for (const cleared of clearedOnAdd(kind)) selection[cleared] = null;
    selection[ITEM_KINDS[kind].selection] = id;
  }
  core.change(patch, 'record');
  return id;
}

/** The editor records a step even for an unknown id; the whiteboard records nothing then. */
function missedId(core: ItemStoreCore, history: Recording): void {
  if (core.config.kind === 'editor' && history === 'record') core.recordStep();
}

export function updateItem<K extends ItemKind>(
  core: ItemStoreCore,
  kind: K,
  id: string,
  changes: Partial<ItemOf<K>>,
  history: Recording,
): void {
  const list = listOf(core.getState(), kind);
  const at = list.findIndex((item) => item.id === id);
  if (at < 0) return missedId(core, history);
  const next = list.slice();
  next[at] = { ...list[at], ...clampStrokeWidth(core, kind, changes) };
  core.change({ [ITEM_KINDS[kind].list]: next }, history);
}

export function deleteItem(core: ItemStoreCore, kind: ItemKind, id: string): void {
  const state = core.getState();
  const list = listOf(state, kind);
  if (!list.some((item) => item.id === id)) return missedId(core, 'record');
  const patch: Partial<ItemStoreState> = { [ITEM_KINDS[kind].list]: list.filter((item) => item.id !== id) };
  const selection = ITEM_KINDS[kind].selection;
  if (state[selection] === id) (patch as Partial<SingleSelection>)[selection] = null;
  core.change(patch, 'record');
}

/**
 * Removes a shape, frees the connector ends attached to it and numbers the remaining number
 * callouts from 1, all in one step.
 */
export function deleteShape(core: ItemStoreCore, id: string): void {
  const state = core.getState();
  if (!state.shapes.some((shape) => shape.id === id)) return missedId(core, 'record');
  const shapes = renumberCallouts(
    state.shapes.filter((shape) => shape.id !== id),
    1,
  );
  const arrowStrokes = detachConnectors(state.arrowStrokes, new Set([id]));
  const patch: Partial<ItemStoreState> = { shapes, arrowStrokes };
  if (state.selectedShapeId === id) patch.selectedShapeId = null;
  core.change(patch, 'record');
}

/** Puts `replacement` (taken as given, ids and zIndex included) where the item `id` was. */
export function replaceItem<K extends ItemKind>(
  core: ItemStoreCore,
  kind: K,
  id: string,
  replacement: readonly ItemOf<K>[],
): void {
  const state = core.getState();
  const list = listOf(state, kind);
  const at = list.findIndex((item) => item.id === id);
  if (at < 0) return;
  const patch: Partial<ItemStoreState> = {
    [ITEM_KINDS[kind].list]: [...list.slice(0, at), ...replacement, ...list.slice(at + 1)],
  };
  const selection = ITEM_KINDS[kind].selection;
  if (state[selection] === id) (patch as Partial<SingleSelection>)[selection] = null;
  core.change(patch, 'record');
}

export function selectItem(core: ItemStoreCore, kind: ItemKind, id: string | null): void {
  const patch: Partial<ItemStoreState> = id === null ? {} : { ...NO_SELECTION };
  (patch as Partial<SingleSelection>)[ITEM_KINDS[kind].selection] = id;
  if (id !== null && kind === 'screenshotImage') patch.selectedIds = new Set();
  core.change(patch, 'skip');
}

export function getSelectedItem<K extends ItemKind>(core: ItemStoreCore, kind: K): ItemOf<K> | null {
  const state = core.getState();
  const id = state[ITEM_KINDS[kind].selection];
  if (id === null) return null;
  return listOf(state, kind).find((item) => item.id === id) ?? null;
}

/**
 * Puts the pieces of a cut arrow in its place, in one step: the arrow leaves, its line pieces
 * join the lines and the piece that keeps the head (if any) takes the arrow's place.
 */
export function splitArrowStroke(
  core: ItemStoreCore,
  id: string,
  lines: readonly ItemOf<'lineStroke'>[],
  arrow: ItemOf<'arrowStroke'> | null,
): void {
  const state = core.getState();
  const at = state.arrowStrokes.findIndex((a) => a.id === id);
  if (at < 0) return;
  const arrowStrokes = [
    ...state.arrowStrokes.slice(0, at),
    ...(arrow ? [arrow] : []),
    ...state.arrowStrokes.slice(at + 1),
  ];
  const patch: Partial<ItemStoreState> = { arrowStrokes, lineStrokes: [...state.lineStrokes, ...lines] };
  if (state.selectedArrowStrokeId === id) patch.selectedArrowStrokeId = null;
  core.change(patch, 'record');
}
