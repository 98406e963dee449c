// The store's operations under the names that views use, over one core.
import type {
  ArrowStroke,
  Drawable,
  EffectRegion,
  HighlighterStroke,
  LineStroke,
  PenStroke,
  ScreenshotImage,
  ShapeItem,
  Spotlight,
  TextItem,
  WhiteboardImage,
  ZoomInset,
} from '../model';
import { EDITOR_STORE_CONFIG, WHITEBOARD_STORE_CONFIG, type ItemStoreOptions } from './config';
import * as defaultsOps from './defaultsOps';
import { completeArrow, completeTextItem } from './loadCompletion';
import { addItem, deleteItem, deleteShape, getSelectedItem, replaceItem, selectItem, updateItem, type ItemValues } from './itemOps';
import { ItemStoreCore } from './itemStore';
import { ALL_KINDS, type ItemKind } from './kinds';
import { getConnectedArrows, resetCalloutNumbering, updateConnectedArrows } from './linkOps';
import * as overlays from './overlayOps';
import * as selection from './selectionOps';
import { StoreSpatialIndex } from './spatialSync';
import type { ItemStoreState, StoreKind, StoreLists, StoreMode } from './state';
import { reattachConnector } from '../connectors/reattach';
import type { SpatialHash } from '../hit/spatialHash';

export interface ItemStore {
  readonly kind: StoreKind;
  /** This store's own index of item boxes, kept up to date after every change of the lists. */
  readonly spatialIndex: SpatialHash;
  getState(): ItemStoreState;
  subscribe(listener: () => void): () => void;
  /** Told at once and after every change of the lists. */
  subscribeLists(listener: (lists: StoreLists) => void): () => void;

  addShape(values: ItemValues<'shape'>): string;
  updateShape(id: string, changes: Partial<ShapeItem>, skipHistory?: boolean): void;
  deleteShape(id: string): void;
  selectShape(id: string | null): void;
  getSelectedShape(): ShapeItem | null;

  addPenStroke(values: ItemValues<'penStroke'>): string;
  updatePenStroke(id: string, changes: Partial<PenStroke>, skipHistory?: boolean): void;
  deletePenStroke(id: string): void;
  replacePenStroke(id: string, items: readonly PenStroke[]): void;
  selectPenStroke(id: string | null): void;
  getSelectedPenStroke(): PenStroke | null;

  addHighlighterStroke(values: ItemValues<'highlighterStroke'>): string;
  updateHighlighterStroke(id: string, changes: Partial<HighlighterStroke>, skipHistory?: boolean): void;
  deleteHighlighterStroke(id: string): void;
  replaceHighlighterStroke(id: string, items: readonly HighlighterStroke[]): void;
  selectHighlighterStroke(id: string | null): void;
  getSelectedHighlighterStroke(): HighlighterStroke | null;

  addLineStroke(values: ItemValues<'lineStroke'>): string;
  updateLineStroke(id: string, changes: Partial<LineStroke>, skipHistory?: boolean): void;
  deleteLineStroke(id: string): void;
  replaceLineStroke(id: string, items: readonly LineStroke[]): void;
  selectLineStroke(id: string | null): void;
  getSelectedLineStroke(): LineStroke | null;

  addArrowStroke(values: ItemValues<'arrowStroke'>): string;
  updateArrowStroke(id: string, changes: Partial<ArrowStroke>, skipHistory?: boolean): void;
  deleteArrowStroke(id: string): void;
  replaceArrowStroke(id: string, items: readonly ArrowStroke[]): void;
  selectArrowStroke(id: string | null): void;
  getSelectedArrowStroke(): ArrowStroke | null;

  addTextItem(values: ItemValues<'textItem'>): string;
  updateTextItem(id: string, changes: Partial<TextItem>, skipHistory?: boolean): void;
  deleteTextItem(id: string): void;
  selectTextItem(id: string | null): void;
  getSelectedTextItem(): TextItem | null;

  addWhiteboardImage(values: ItemValues<'whiteboardImage'>): string;
  updateWhiteboardImage(id: string, changes: Partial<WhiteboardImage>, skipHistory?: boolean): void;
  deleteWhiteboardImage(id: string): void;
  selectWhiteboardImage(id: string | null): void;
  getSelectedWhiteboardImage(): WhiteboardImage | null;

  /** Editor store only. */
  addScreenshotImage(values: ItemValues<'screenshotImage'>): string;
  updateScreenshotImage(id: string, changes: Partial<ScreenshotImage>, skipHistory?: boolean): void;
  deleteScreenshotImage(id: string): void;
  selectScreenshotImage(id: string | null): void;
  getSelectedScreenshotImage(): ScreenshotImage | null;

  addEffectRegion(values: ItemValues<'effectRegion'>): string;
  updateEffectRegion(id: string, changes: Partial<EffectRegion>, skipHistory?: boolean): void;
  deleteEffectRegion(id: string): void;
  selectEffectRegion(id: string | null): void;
  getSelectedEffectRegion(): EffectRegion | null;

  /** Editor store only. */
  addSpotlight(spotlight: Spotlight): void;
  updateSpotlight(id: string, changes: Partial<Spotlight>): void;
  removeSpotlight(id: string): void;
  setSpotlights(update: overlays.ListUpdate<Spotlight>): void;
  addZoom(zoom: ZoomInset): void;
  updateZoom(id: string, changes: Partial<ZoomInset>): void;
  removeZoom(id: string): void;
  setZooms(update: overlays.ListUpdate<ZoomInset>): void;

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
  generateId(): string;
  undo(): void;
  redo(): void;
  /** Every item, bottom first. */
  getAllDrawables(): Drawable[];
}

type OmitCore<F> = F extends (core: ItemStoreCore, ...args: infer A) => infer R ? (...args: A) => R : never;

function kindOps<K extends ItemKind>(core: ItemStoreCore, kind: K) {
  return {
    add: (values: ItemValues<K>) => addItem(core, kind, values),
    update: (id: string, changes: object, skipHistory = false) => updateItem(core, kind, id, changes, skipHistory),
    remove: (id: string) => deleteItem(core, kind, id),
    replace: (id: string, items: readonly never[]) => replaceItem(core, kind, id, items),
    select: (id: string | null) => selectItem(core, kind, id),
    getSelected: () => getSelectedItem(core, kind),
  };
}

const NAMES: Record<ItemKind, string> = {
  shape: 'Shape',
  penStroke: 'PenStroke',
  highlighterStroke: 'HighlighterStroke',
  lineStroke: 'LineStroke',
  arrowStroke: 'ArrowStroke',
  textItem: 'TextItem',
  whiteboardImage: 'WhiteboardImage',
  screenshotImage: 'ScreenshotImage',
  effectRegion: 'EffectRegion',
};
const REPLACEABLE: readonly ItemKind[] = ['penStroke', 'highlighterStroke', 'lineStroke', 'arrowStroke'];

/** addX, updateX, deleteX, replaceX, selectX and getSelectedX for every kind. */
function perKindOperations(core: ItemStoreCore): Record<string, unknown> {
  const named: Record<string, unknown> = {};
  for (const kind of ALL_KINDS) {
    const ops = kindOps(core, kind);
    const name = NAMES[kind];
    named[`add${name}`] = ops.add;
    named[`update${name}`] = ops.update;
    named[`delete${name}`] = ops.remove;
    named[`select${name}`] = ops.select;
    named[`getSelected${name}`] = ops.getSelected;
    if (REPLACEABLE.includes(kind)) named[`replace${name}`] = ops.replace;
  }
  named.deleteShape = (id: string) => deleteShape(core, id);
  return named;
}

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
  const index = new StoreSpatialIndex(config.itemListKeys.filter((key) => key !== 'screenshotImages'));
  core.subscribeLists((lists) => index.sync(lists));

  const loadWhiteboardData = (lists: Partial<StoreLists>) => {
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
      core.change(given);
    }
    core.recordStep();
  };

  const store = {
    kind,
    spatialIndex: index.hash,
    getState: core.getState,
    subscribe: core.subscribe,
    subscribeLists: (listener: (lists: StoreLists) => void) => core.subscribeLists(listener),
    ...perKindOperations(core),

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

    setIsDrawing: (value: boolean) => core.change({ isDrawing: value }),
    setIsDragging: (value: boolean) => core.change({ isDragging: value }),
    setIsRotating: (value: boolean) => core.change({ isRotating: value }),
    setIsEditingShapeText: (value: boolean) => core.change({ isEditingShapeText: value }),

    clearAllShapes: () => core.clearAllShapes(),
    loadWhiteboardData,
    switchToMode: (mode: StoreMode) => core.switchToMode(mode),
    saveSnapshot,
    generateId: () => core.generateId(),
    undo: () => core.undo(),
    redo: () => core.redo(),
    getAllDrawables: () => core.drawables(),
  };
  return store as unknown as ItemStore;
}
