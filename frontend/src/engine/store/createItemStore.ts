// The store's operations under the names that views use, over one core.
import type { ArrowStroke, LineStroke, Drawable, ShapeItem, Spotlight, ZoomInset } from '../model';
import { EDITOR_STORE_CONFIG, WHITEBOARD_STORE_CONFIG, type ItemStoreOptions } from './config';
import * as defaultsOps from './defaultsOps';
import { completeArrow, completeTextItem } from './loadCompletion';
import { deleteShape, splitArrowStroke } from './itemOps';
import {
  genericKindOperations,
  perKindOperations,
  type GenericKindOperations,
  type PerKindOperations,
} from './kindOperations';
import { ItemStoreCore, type Recording } from './itemStore';
import { getConnectedArrows, resetCalloutNumbering, updateConnectedArrows } from './linkOps';
import * as overlays from './overlayOps';
import * as selection from './selectionOps';
import { StoreSpatialIndex } from './spatialSync';
import type { ItemStoreState, StoreKind, StoreLists, StoreMode } from './state';
import { reattachConnector } from '../connectors/reattach';
import type { SpatialHash } from '../hit/spatialHash';
import { onTextMeasureChange } from '../geometry/measure';
import { placedAll } from '../kinds/transform';
import { LIST_KEYS } from './kinds';

export interface ItemStore extends PerKindOperations, GenericKindOperations {
  readonly kind: StoreKind;
  /** This store's own index of item boxes, kept up to date after every change of the lists. */
  readonly spatialIndex: SpatialHash;
  getState(): ItemStoreState;
  subscribe(listener: () => void): () => void;
  /** Told at once and after every change of the lists. */
  subscribeLists(listener: (lists: StoreLists) => void): () => void;

  /** Also frees the connector ends attached to the shape and renumbers the number callouts. */
  deleteShape(id: string): void;
  /** The pieces of an arrow cut by the eraser, in one step. */
  splitArrowStroke(id: string, lines: readonly LineStroke[], arrow: ArrowStroke | null): void;

  /** Editor store only. */
  addSpotlight(spotlight: Spotlight): void;
  updateSpotlight(id: string, changes: Partial<Spotlight>, history: Recording): void;
  removeSpotlight(id: string): void;
  setSpotlights(update: overlays.ListUpdate<Spotlight>, history: Recording): void;
  addZoom(zoom: ZoomInset): void;
  updateZoom(id: string, changes: Partial<ZoomInset>, history: Recording): void;
  removeZoom(id: string): void;
  setZooms(update: overlays.ListUpdate<ZoomInset>, history: Recording): void;

  getConnectedArrows(shapeId: string): ArrowStroke[];
  updateConnectedArrows(shapeId: string, updatedShape?: ShapeItem): void;
  resetCalloutNumbering(start?: number): void;

  selectMultiple(ids: Iterable<string>): void;
  addToSelection(id: string): void;
  removeFromSelection(id: string): void;
  toggleSelection(id: string): void;
  clearSelection(): void;
  isSelected(id: string): boolean;
  getSelectedItems(): Drawable[];
  selectAll(): void;
  deleteSelected(): void;
  duplicateSelected(): void;
  bringSelectedForward(): void;
  sendSelectedBackward(): void;
  bringSelectedToFront(): void;
  sendSelectedToBack(): void;

  updateDefaults: OmitCore<typeof defaultsOps.updateDefaults>;
  updateDefaultFill: OmitCore<typeof defaultsOps.updateDefaultFill>;
  updateDefaultBorder: OmitCore<typeof defaultsOps.updateDefaultBorder>;
  updateDefaultBorderFill: OmitCore<typeof defaultsOps.updateDefaultBorderFill>;
  updatePenDefaults: OmitCore<typeof defaultsOps.updatePenDefaults>;
  updateHighlighterDefaults: OmitCore<typeof defaultsOps.updateHighlighterDefaults>;
  updateLineDefaults: OmitCore<typeof defaultsOps.updateLineDefaults>;
  updateArrowDefaults: OmitCore<typeof defaultsOps.updateArrowDefaults>;
  updateTextDefaults: OmitCore<typeof defaultsOps.updateTextDefaults>;
  updateEffectDefaults: OmitCore<typeof defaultsOps.updateEffectDefaults>;

  setIsDrawing(value: boolean): void;
  setIsDragging(value: boolean): void;
  setIsRotating(value: boolean): void;
  setIsEditingShapeText(value: boolean): void;

  clearAllShapes(): void;
  loadWhiteboardData(lists: Partial<StoreLists>): void;
  /** True when a parked state came back (or the mode was already current). */
  switchToMode(mode: StoreMode): boolean;
  /** Records one step; the whiteboard takes lists that replace the current ones first. */
  saveSnapshot(lists?: Partial<StoreLists>): void;
  /** Runs `body` so that everything it records is one undo step. */
  asOneStep<T>(body: () => T): T;
  generateId(): string;
  undo(): void;
  redo(): void;
  /** Every item, bottom first. */
  getAllDrawables(): Drawable[];
}

type OmitCore<F> = F extends (core: ItemStoreCore, ...args: infer A) => infer R ? (...args: A) => R : never;

function bind<A extends unknown[], R>(core: ItemStoreCore, op: (core: ItemStoreCore, ...args: A) => R) {
  return (...args: A): R => op(core, ...args);
}

export function createItemStore(kind: StoreKind, options: ItemStoreOptions = {}): ItemStore {
  const config = kind === 'editor' ? EDITOR_STORE_CONFIG : WHITEBOARD_STORE_CONFIG;
  const core = new ItemStoreCore(config, {
    reattachConnector: (arrow, shapes) => reattachConnector(arrow, shapes, false, kind),
    ...options,
  });
  // The editor store leaves attached screenshot images out of its index.
  const index = new StoreSpatialIndex(config.itemListKeys);
  core.subscribeLists((lists) => index.sync(lists));
  // Held weakly: a store that is dropped (tests make many) leaves the font listener with it.
  const indexRef = new WeakRef(index);
  const stopRemeasuring = onTextMeasureChange(() => {
    const live = indexRef.deref();
    if (live) live.remeasure();
    else stopRemeasuring();
  });

  const loadWhiteboardData = (given: Partial<StoreLists>) => {
    // Loaded records keep no transform fields of their own: moves, crops and the eraser then
    // work on points that show where the item is drawn.
    const lists: Partial<StoreLists> = { ...given };
    // `placedAll` leaves the lists of kinds without such fields as they are.
    for (const key of LIST_KEYS)
      if (given[key]) (lists as Record<string, unknown>)[key] = placedAll(given[key] as readonly Drawable[]);
    if (!config.completesLoadedItems) return core.load(lists);
    core.load({
      ...lists,
      arrowStrokes: lists.arrowStrokes?.map(completeArrow),
      textItems: lists.textItems?.map(completeTextItem),
    });
  };

  const saveSnapshot = (lists?: Partial<StoreLists>) => {
    if (lists && config.kind === 'whiteboard') {
      const given: Partial<StoreLists> = {};
      for (const key of config.snapshotKeys) if (lists[key]) (given as Record<string, unknown>)[key] = lists[key];
      core.change(given, 'skip');
    }
    core.recordStep();
  };

  const store: ItemStore = {
    kind,
    spatialIndex: index.hash,
    getState: core.getState,
    subscribe: core.subscribe,
    subscribeLists: (listener: (lists: StoreLists) => void) => core.subscribeLists(listener),
    ...perKindOperations(core),
    deleteShape: (id: string) => deleteShape(core, id),
    ...genericKindOperations(core),
    splitArrowStroke: bind(core, splitArrowStroke),

    addSpotlight: bind(core, overlays.addSpotlight),
    updateSpotlight: bind(core, overlays.updateSpotlight),
    removeSpotlight: bind(core, overlays.removeSpotlight),
    setSpotlights: bind(core, overlays.setSpotlights),
    addZoom: bind(core, overlays.addZoom),
    updateZoom: bind(core, overlays.updateZoom),
    removeZoom: bind(core, overlays.removeZoom),
    setZooms: bind(core, overlays.setZooms),

    getConnectedArrows: bind(core, getConnectedArrows),
    updateConnectedArrows: bind(core, updateConnectedArrows),
    resetCalloutNumbering: bind(core, resetCalloutNumbering),

    selectMultiple: bind(core, selection.selectMultiple),
    addToSelection: bind(core, selection.addToSelection),
    removeFromSelection: bind(core, selection.removeFromSelection),
    toggleSelection: bind(core, selection.toggleSelection),
    clearSelection: bind(core, selection.clearSelection),
    isSelected: (id: string) => core.getState().selectedIds.has(id),
    getSelectedItems: bind(core, selection.getSelectedItems),
    selectAll: bind(core, selection.selectAll),
    deleteSelected: bind(core, selection.deleteSelected),
    duplicateSelected: bind(core, selection.duplicateSelected),
    bringSelectedForward: bind(core, selection.bringSelectedForward),
    sendSelectedBackward: bind(core, selection.sendSelectedBackward),
    bringSelectedToFront: bind(core, selection.bringSelectedToFront),
    sendSelectedToBack: bind(core, selection.sendSelectedToBack),

    updateDefaults: bind(core, defaultsOps.updateDefaults),
    updateDefaultFill: bind(core, defaultsOps.updateDefaultFill),
    updateDefaultBorder: bind(core, defaultsOps.updateDefaultBorder),
    updateDefaultBorderFill: bind(core, defaultsOps.updateDefaultBorderFill),
    updatePenDefaults: bind(core, defaultsOps.updatePenDefaults),
    updateHighlighterDefaults: bind(core, defaultsOps.updateHighlighterDefaults),
    updateLineDefaults: bind(core, defaultsOps.updateLineDefaults),
    updateArrowDefaults: bind(core, defaultsOps.updateArrowDefaults),
    updateTextDefaults: bind(core, defaultsOps.updateTextDefaults),
    updateEffectDefaults: bind(core, defaultsOps.updateEffectDefaults),

    setIsDrawing: (value: boolean) => core.change({ isDrawing: value }, 'skip'),
    setIsDragging: (value: boolean) => core.change({ isDragging: value }, 'skip'),
    setIsRotating: (value: boolean) => core.change({ isRotating: value }, 'skip'),
    setIsEditingShapeText: (value: boolean) => core.change({ isEditingShapeText: value }, 'skip'),

    clearAllShapes: () => core.clearAllShapes(),
    loadWhiteboardData,
    switchToMode: (mode: StoreMode) => core.switchToMode(mode),
    saveSnapshot,
    asOneStep: (body) => core.asOneStep(body),
    generateId: () => core.generateId(),
    undo: () => core.undo(),
    redo: () => core.redo(),
    getAllDrawables: () => core.drawables(),
  };
  return store;
}
