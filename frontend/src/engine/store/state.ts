import { ITEM_LIST_KEYS, type ItemListKey } from '../model';
import type { ItemLists, Spotlight, ToolDefaults, ZoomInset } from '../model';

/** Which of the two stores: the editor's (also the annotation overlay's) or the whiteboard's. */
export type StoreKind = 'editor' | 'whiteboard';
/** The main window's content the store currently holds; each has its own parked state. */
export type StoreMode = 'editor' | 'whiteboard';

/** A store's item lists (the whiteboard store keeps `screenshotImages` empty) and the editor's insets. */
export interface StoreLists extends Required<ItemLists> {
  /** Editor store only; not items. */
  spotlights: readonly Spotlight[];
  /** Editor store only; not items. */
  zooms: readonly ZoomInset[];
}

export type StoreListKey = keyof StoreLists;

export const ITEM_LIST_KEYS_EDITOR: readonly ItemListKey[] = ITEM_LIST_KEYS;

export const ITEM_LIST_KEYS_WHITEBOARD = [
  'shapes',
  'penStrokes',
  'highlighterStrokes',
  'lineStrokes',
  'arrowStrokes',
  'textItems',
  'whiteboardImages',
  'effectRegions',
] as const satisfies readonly StoreListKey[];

export type { ItemListKey };

export interface SingleSelection {
  selectedShapeId: string | null;
  selectedPenStrokeId: string | null;
  selectedHighlighterStrokeId: string | null;
  selectedLineStrokeId: string | null;
  selectedArrowStrokeId: string | null;
  selectedTextItemId: string | null;
  selectedWhiteboardImageId: string | null;
  /** Editor store only. */
  selectedScreenshotImageId: string | null;
  selectedEffectRegionId: string | null;
}

export const NO_SELECTION: SingleSelection = Object.freeze({
  selectedShapeId: null,
  selectedPenStrokeId: null,
  selectedHighlighterStrokeId: null,
  selectedLineStrokeId: null,
  selectedArrowStrokeId: null,
  selectedTextItemId: null,
  selectedWhiteboardImageId: null,
  selectedScreenshotImageId: null,
  selectedEffectRegionId: null,
});

export interface InteractionFlags {
  isDrawing: boolean;
  isDragging: boolean;
  isRotating: boolean;
  isEditingShapeText: boolean;
}

/** What a store shows its readers; a new object after every change. */
export interface ItemStoreState extends StoreLists, SingleSelection, ToolDefaults, InteractionFlags {
  /** Independent of the single selections; the editor's may hold spotlight and zoom ids. */
  selectedIds: ReadonlySet<string>;
  canUndo: boolean;
  canRedo: boolean;
  mode: StoreMode;
}

export const EMPTY_LISTS: StoreLists = Object.freeze({
  shapes: [],
  penStrokes: [],
  highlighterStrokes: [],
  lineStrokes: [],
  arrowStrokes: [],
  textItems: [],
  whiteboardImages: [],
  screenshotImages: [],
  effectRegions: [],
  spotlights: [],
  zooms: [],
});
