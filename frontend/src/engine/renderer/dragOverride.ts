// While the user drags, moving items live in an override map instead of the store; each frame
// draws the state with them in place, and connectors follow their shapes in the same frame.
import { reattachConnector } from '../connectors/reattach';
import { ITEM_KINDS, moduleOf } from '../kinds';
import { isArrowStroke, isShapeItem, type ArrowStroke, type Drawable, type ShapeItem } from '../model';
import type { DragOverride, RenderState } from './types';

/** The lists of the state that a drag override replaces items in: those of the kinds that say so. */
const OVERRIDDEN_LISTS = new Set(
  Object.values(ITEM_KINDS)
    .filter((k) => k.drag.inOwnList)
    .map((k) => k.list),
);

function replaceIn<T extends Drawable>(list: readonly T[] | undefined, map: DragOverride): readonly T[] | undefined {
  if (!list) return list;
  let changed = false;
  const out = list.map((item) => {
    const next = map.get(item.id);
    if (!next) return item;
    changed = true;
    return next as T;
  });
  return changed ? out : list;
}

/** The state with the override's items in place and the connectors of moved shapes re-attached. */
export function applyDragOverride(state: RenderState, map: DragOverride): RenderState {
  let movedShape = false;
  const shapesById = new Map<string, ShapeItem>();
  for (const item of map.values()) {
    if (moduleOf(item).drag.movesConnectors && isShapeItem(item)) {
      movedShape = true;
      shapesById.set(item.id, item);
    }
  }
  const reattached = new Map<string, ArrowStroke>();
  const allDrawables = state.allDrawables.map((item) => {
    const over = map.get(item.id);
    if (over) return over;
    if (movedShape && isArrowStroke(item)) {
      const ends = [item.sourceShapeId, item.targetShapeId];
      if (ends.some((id) => id !== undefined && shapesById.has(id))) {
        const patch = reattachConnector(item, shapesById, false, 'whiteboard');
        if (patch && Object.keys(patch).length > 0) {
          const next: ArrowStroke = { ...item, ...patch };
          reattached.set(item.id, next);
          return next;
        }
      }
    }
    return item;
  });
  const pick = <T extends Drawable>(selected: T | null | undefined): T | null | undefined =>
    selected
      ? ((map.get(selected.id) as T | undefined) ?? (reattached.get(selected.id) as T | undefined) ?? selected)
      : selected;
  return {
    ...state,
    allDrawables,
    shapes: OVERRIDDEN_LISTS.has('shapes') ? replaceIn(state.shapes, map) : state.shapes,
    penStrokes: OVERRIDDEN_LISTS.has('penStrokes') ? replaceIn(state.penStrokes, map) : state.penStrokes,
    whiteboardImages: OVERRIDDEN_LISTS.has('whiteboardImages')
      ? replaceIn(state.whiteboardImages, map)
      : state.whiteboardImages,
    effectRegions: OVERRIDDEN_LISTS.has('effectRegions') ? replaceIn(state.effectRegions, map) : state.effectRegions,
    selectedShape: pick(state.selectedShape),
    selectedPenStroke: pick(state.selectedPenStroke),
    selectedHighlighterStroke: pick(state.selectedHighlighterStroke),
    selectedLineStroke: pick(state.selectedLineStroke),
    selectedArrowStroke: pick(state.selectedArrowStroke),
    selectedTextItem: pick(state.selectedTextItem),
    selectedImage: pick(state.selectedImage),
  };
}

/**
 * Remembers results per input state. The scene and interaction states usually share the map and
 * the item list but differ in everything else, so a result is only reused for the state it was
 * made from (and the same map and list).
 */
export class DragOverrideCache {
  private results = new WeakMap<
    RenderState,
    { map: DragOverride; allDrawables: readonly Drawable[]; result: RenderState }
  >();

  apply(state: RenderState, map: DragOverride | null): RenderState {
    if (!map || map.size === 0) return state;
    const last = this.results.get(state);
    if (last && last.map === map && last.allDrawables === state.allDrawables) return last.result;
    const result = applyDragOverride(state, map);
    this.results.set(state, { map, allDrawables: state.allDrawables, result });
    return result;
  }

  clear(): void {
    this.results = new WeakMap();
  }
}
