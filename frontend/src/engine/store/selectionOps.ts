// The multi-selection and the operations on everything it holds.
import { concatItemLists, type Drawable } from '../model';
import { ALL_KINDS, ITEM_KINDS } from './kinds';
import { renumberCallouts } from './callouts';
import { detachConnectors } from './connectorLinks';
import { duplicateValues } from './duplicate';
import type { ItemStoreCore } from './itemStore';
import { NO_SELECTION, type ItemListKey, type ItemStoreState, type StoreLists } from './state';
import { applyZChanges, bringForward, bringToFront, sendBackward, sendToBack, type ZChanges } from './zOrder';

export function selectMultiple(core: ItemStoreCore, ids: Iterable<string>): void {
  core.change({ selectedIds: new Set(ids), ...NO_SELECTION }, 'skip');
}

function changeSet(core: ItemStoreCore, edit: (ids: Set<string>) => void): void {
  const ids = new Set(core.getState().selectedIds);
  edit(ids);
  core.change({ selectedIds: ids }, 'skip');
}

export const addToSelection = (core: ItemStoreCore, id: string) => changeSet(core, (ids) => ids.add(id));
export const removeFromSelection = (core: ItemStoreCore, id: string) => changeSet(core, (ids) => ids.delete(id));
export const toggleSelection = (core: ItemStoreCore, id: string) =>
  changeSet(core, (ids) => (ids.has(id) ? ids.delete(id) : ids.add(id)));
export const clearSelection = (core: ItemStoreCore) => core.change({ selectedIds: new Set() }, 'skip');

/** Selected items in drawing order; ids no longer in any list are left out. */
export function getSelectedItems(core: ItemStoreCore): Drawable[] {
  const { selectedIds } = core.getState();
  return core.drawables().filter((item) => selectedIds.has(item.id));
}

export function selectAll(core: ItemStoreCore): void {
  const state = core.getState();
  const ids = core.drawables().map((item) => item.id);
  if (core.config.selectionReachesOverlays) {
    for (const spotlight of state.spotlights) ids.push(spotlight.id);
    for (const zoom of state.zooms) ids.push(zoom.id);
  }
  selectMultiple(core, ids);
}

/**
 * Removes every selected item in one step. Connectors that stay lose their links to removed
 * shapes, and the remaining number callouts are numbered from 1 again, as when one shape is deleted.
 */
export function deleteSelected(core: ItemStoreCore): void {
  const state = core.getState();
  const ids = state.selectedIds;
  if (ids.size === 0) return;
  const patch: Partial<StoreLists> = {};
  const keep = <T extends { id: string }>(list: readonly T[]) => list.filter((entry) => !ids.has(entry.id));
  for (const key of core.config.itemListKeys)
    (patch as Record<string, unknown>)[key] = keep(state[key] as readonly Drawable[]);
  if (core.config.selectionReachesOverlays) {
    patch.spotlights = keep(state.spotlights);
    patch.zooms = keep(state.zooms);
  }
  const removedShapeIds = new Set(state.shapes.filter((shape) => ids.has(shape.id)).map((shape) => shape.id));
  if (removedShapeIds.size > 0) {
    patch.arrowStrokes = detachConnectors(patch.arrowStrokes ?? [], removedShapeIds);
    patch.shapes = renumberCallouts(patch.shapes ?? [], 1);
  }
  core.change({ ...patch, ...NO_SELECTION, selectedIds: new Set() }, 'record');
}

/**
 * Lists that `duplicateSelected` copies from, in the order it looks an id up: none of the
 * editor-only kinds, and pictures only where the store duplicates them.
 */
function duplicableLists(core: ItemStoreCore): readonly ItemListKey[] {
  return ALL_KINDS.filter((kind) => {
    const module = ITEM_KINDS[kind];
    return !module.editorOnly && (module.hitKind !== 'image' || core.config.duplicatesImages);
  }).map((kind) => ITEM_KINDS[kind].list);
}

export function duplicateSelected(core: ItemStoreCore): void {
  const state = core.getState();
  if (state.selectedIds.size === 0) return;
  const lists = duplicableLists(core);
  const source = new Map<string, { list: ItemListKey; item: Drawable }>();
  for (const list of lists) {
    for (const item of state[list] as readonly Drawable[])
      if (!source.has(item.id)) source.set(item.id, { list, item });
  }

  const added: Partial<Record<ItemListKey, Drawable[]>> = {};
  const copyIds: string[] = [];
  for (const id of state.selectedIds) {
    const found = source.get(id);
    if (!found) continue;
    const copy = { ...duplicateValues(found.item), id: core.generateId(), zIndex: core.takeZIndex() } as Drawable;
    (added[found.list] ??= []).push(copy);
    copyIds.push(copy.id);
  }
  if (copyIds.length === 0 && core.config.kind === 'whiteboard') return;

  const patch: Partial<ItemStoreState> = { ...NO_SELECTION, selectedIds: new Set(copyIds) };
  for (const [list, copies] of Object.entries(added) as [ItemListKey, Drawable[]][]) {
    (patch as Record<string, unknown>)[list] = [...(state[list] as readonly Drawable[]), ...copies];
  }
  core.change(patch, 'record');
}

type ZMove = (items: readonly Drawable[], selectedIds: ReadonlySet<string>) => ZChanges | null;

function moveLayers(core: ItemStoreCore, move: ZMove): ZChanges | null {
  const state = core.getState();
  const changes = move(concatItemLists(state), state.selectedIds);
  if (!changes) return null;
  const patch: Partial<StoreLists> = {};
  let changed = false;
  for (const key of core.config.itemListKeys) {
    const list = state[key] as readonly Drawable[];
    const next = applyZChanges(list, changes);
    if (next === list) continue;
    (patch as Record<string, unknown>)[key] = next;
    changed = true;
  }
  if (changed) core.change(patch, 'record');
  return changed ? changes : null;
}

export const bringSelectedForward = (core: ItemStoreCore) => void moveLayers(core, bringForward);
export const sendSelectedBackward = (core: ItemStoreCore) => void moveLayers(core, sendBackward);
export const sendSelectedToBack = (core: ItemStoreCore) => void moveLayers(core, sendToBack);

/** The selection goes on top, and items added afterwards go above it. */
export function bringSelectedToFront(core: ItemStoreCore): void {
  const changes = moveLayers(core, bringToFront);
  if (changes) core.raiseZIndexCounterAbove(Math.max(...changes.values()));
}
