// What a release leaves in the store: the item a drawing tool made, the marquee's selection, and
// a drag's items written back as one undo step.
import { marqueeSelect, MARQUEE_MIN_SIZE } from '../kinds';
import type { Point } from '../geometry/vec';
import type { Surface } from '../hit/surface';
import { shiftZoomRects } from '../geometry/zoomInset';
import { allDrawables, createShapeFromDefaults, type Drawable, type Spotlight, type ZoomInset } from '../model';
import type { ItemStore } from '../store/createItemStore';
import type { ItemStoreState } from '../store/state';
import { finishHighlighterStroke, finishPenStroke } from '../strokes';
import { boxBetween, MIN_SEGMENT_LENGTH, MIN_SHAPE_SIDE } from './gestureMath';
import { addOfKind, selectOf, updateOf } from './storeAccess';
import type { Gesture } from './types';

type Drawn = Extract<Gesture, { kind: 'effect' | 'stroke' | 'segment' | 'box' }>;

/** The item a drawing gesture makes, when it meets its tool's minimum. */
export function createDrawn(store: ItemStore, g: Drawn): void {
  const state = store.getState();
  switch (g.kind) {
    case 'effect': {
      const d = state.effectDefaults;
      const id = addOfKind(store, 'effectRegion', {
        type: 'effect',
        effectType: g.tool,
        points: g.points,
        strokeWidth: d.strokeWidth,
        opacity: d.opacity,
        blurRadius: d.blurRadius,
        pixelSize: d.pixelSize,
        redactColor: d.redactColor,
      });
      store.selectEffectRegion(id);
      break;
    }
    case 'stroke':
      if (g.capture.tool === 'pen')
        store.selectPenStroke(store.addPenStroke(finishPenStroke(g.capture, state.penDefaults)));
      else
        store.selectHighlighterStroke(
          store.addHighlighterStroke(finishHighlighterStroke(g.capture, state.highlighterDefaults)),
        );
      break;
    case 'segment':
      if (Math.hypot(g.end.x - g.start.x, g.end.y - g.start.y) >= MIN_SEGMENT_LENGTH) {
        const ends = { startX: g.start.x, startY: g.start.y, endX: g.end.x, endY: g.end.y };
        if (g.tool === 'line') {
          store.addLineStroke({ type: 'line', ...ends, ...state.lineDefaults });
        } else {
          store.addArrowStroke({ type: 'arrow', ...ends, ...state.arrowDefaults });
        }
      }
      break;
    case 'box': {
      const box = boxBetween(g.start, g.corner);
      if (box.width >= MIN_SHAPE_SIDE && box.height >= MIN_SHAPE_SIDE)
        store.addShape(createShapeFromDefaults(state.defaults, box.x, box.y, box.width, box.height));
      break;
    }
  }
}

/**
 * A marquee larger than the minimum selects what it touches, in the editor spotlights and
 * magnifier insets too; on the whiteboard one item alone is a single selection.
 */
export function finishMarquee(store: ItemStore, surface: Surface, a: Point, b: Point, state: ItemStoreState): void {
  const box = boxBetween(a, b);
  if (box.width <= MARQUEE_MIN_SIZE && box.height <= MARQUEE_MIN_SIZE) return;
  const editor = surface === 'editor';
  const caught = marqueeSelect(box, allDrawables(state), editor ? state.spotlights : [], editor ? state.zooms : []);
  const ids = [...caught.items, ...caught.spotlights, ...caught.zooms].map((entry) => entry.id);
  if (ids.length === 0) return;
  if (caught.items.length === 1 && ids.length === 1 && surface === 'whiteboard') {
    selectOf(store, caught.items[0]);
    return;
  }
  store.selectMultiple(ids);
}

/** Selected spotlights and insets as at a group drag's press, and the group's final travel. */
export interface GroupOverlays {
  spotlights: readonly Spotlight[];
  zooms: readonly ZoomInset[];
  d: Point;
}

function moveOverlays(store: ItemStore, { spotlights, zooms, d }: GroupOverlays): void {
  if (spotlights.length > 0) {
    const from = new Map(spotlights.map((s) => [s.id, s]));
    store.setSpotlights(
      (list) =>
        list.map((s) => {
          const start = from.get(s.id);
          return start ? { ...s, x: start.x + d.x, y: start.y + d.y } : s;
        }),
      'skip',
    );
  }
  if (zooms.length > 0) {
    // Moved as they are: a group drag does not sample the screen again.
    const from = new Map(zooms.map((z) => [z.id, z]));
    store.setZooms(
      (list) =>
        list.map((z) => {
          const start = from.get(z.id);
          return start ? { ...z, ...shiftZoomRects(start, d.x, d.y) } : z;
        }),
      'skip',
    );
  }
}

/**
 * The drag's items written back without history, then a group's spotlights and insets moved,
 * then one undo step for the whole drag.
 */
export function writeBackDrag(
  store: ItemStore,
  override: Drawable[] | null,
  ids: string[],
  overlays?: GroupOverlays,
): void {
  store.setIsDragging(false);
  store.setIsRotating(false);
  if (!override) return;
  const present = new Set(allDrawables(store.getState()).map((i) => i.id));
  for (const item of override) {
    if (!present.has(item.id)) continue;
    const { id: _id, ...fields } = item;
    updateOf(store, item, fields, 'skip');
  }
  // Connectors of moved shapes that the preview did not carry follow in the same step.
  for (const id of ids) {
    const shape = store.getState().shapes.find((s) => s.id === id);
    if (shape) store.updateConnectedArrows(shape.id, shape);
  }
  if (overlays) moveOverlays(store, overlays);
  store.saveSnapshot();
}
