import type { ItemListKey } from '../model';
import type { SelectionKey } from '../kinds/module';
import { LIST_KEYS, SELECTION_KEYS, WHITEBOARD_LIST_KEYS } from './kinds';
import { emptyItemLists, type ItemLists, type Spotlight, type ToolDefaults, type ZoomInset } from '../model';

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

export const ITEM_LIST_KEYS_EDITOR: readonly ItemListKey[] = LIST_KEYS;

/** The whiteboard's lists: all but those of the editor-only kinds (screenshot attachments). */
export const ITEM_LIST_KEYS_WHITEBOARD = WHITEBOARD_LIST_KEYS;

export type { ItemListKey };

/**
 * The single selection of each kind's list (`selectedShapeId`, …); the whiteboard's
 * `selectedScreenshotImageId` stays null.
 */
export type SingleSelection = Record<SelectionKey, string | null>;

export const NO_SELECTION: SingleSelection = Object.freeze(
  Object.fromEntries(SELECTION_KEYS.map((key) => [key, null])) as SingleSelection,
);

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

export const EMPTY_LISTS: StoreLists = Object.freeze({ ...emptyItemLists(), spotlights: [], zooms: [] });
