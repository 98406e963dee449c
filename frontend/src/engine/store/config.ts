import type { ArrowStroke, ShapeItem } from '../model';
import {
  HISTORY_LIMIT_EDITOR,
  HISTORY_LIMIT_WHITEBOARD,
  PEN_WIDTH_RANGE_EDITOR,
  PEN_WIDTH_RANGE_WHITEBOARD,
  type WidthRange,
} from './constants';
import {
  ITEM_LIST_KEYS_EDITOR,
  ITEM_LIST_KEYS_WHITEBOARD,
  type ItemListKey,
  type StoreKind,
  type StoreListKey,
} from './state';

/** What differs between the editor store and the whiteboard store. */
export interface StoreConfig {
  kind: StoreKind;
  historyLimit: number;
  penWidthRange: WidthRange;
  /** A recorded state equal to the current snapshot is dropped (whiteboard) or recorded again (editor). */
  skipUnchangedSteps: boolean;
  /** Item lists the store holds, in drawing-order concatenation order. */
  itemListKeys: readonly ItemListKey[];
  /** Lists kept in snapshots and parked states: the item lists, and in the editor spotlights and zooms. */
  snapshotKeys: readonly StoreListKey[];
  /** Whether `duplicateSelected` copies whiteboard images. */
  duplicatesImages: boolean;
  /** Whether selecting everything and deleting the selection reach spotlights and zooms. */
  selectionReachesOverlays: boolean;
  /** Whether loaded arrows and text items are completed with default values. */
  completesLoadedItems: boolean;
}

export const EDITOR_STORE_CONFIG: StoreConfig = {
  kind: 'editor',
  historyLimit: HISTORY_LIMIT_EDITOR,
  penWidthRange: PEN_WIDTH_RANGE_EDITOR,
  skipUnchangedSteps: false,
  itemListKeys: ITEM_LIST_KEYS_EDITOR,
  snapshotKeys: [...ITEM_LIST_KEYS_EDITOR, 'spotlights', 'zooms'],
  duplicatesImages: false,
  selectionReachesOverlays: true,
  completesLoadedItems: true,
};

export const WHITEBOARD_STORE_CONFIG: StoreConfig = {
  kind: 'whiteboard',
  historyLimit: HISTORY_LIMIT_WHITEBOARD,
  penWidthRange: PEN_WIDTH_RANGE_WHITEBOARD,
  skipUnchangedSteps: true,
  itemListKeys: ITEM_LIST_KEYS_WHITEBOARD,
  snapshotKeys: ITEM_LIST_KEYS_WHITEBOARD,
  duplicatesImages: true,
  selectionReachesOverlays: false,
  completesLoadedItems: false,
};

/** New end-point fields for a connector whose shapes may have moved, or nothing when it stays. */
export type ConnectorReattacher = (
  arrow: ArrowStroke,
  shapes: readonly ShapeItem[],
) => Partial<ArrowStroke> | null | undefined;

export interface ItemStoreOptions {
  /** Milliseconds since the epoch, for new ids. */
  now?: () => number;
  /** Runs `task` once the current event has been handled; ends the guard that undo and redo set. */
  afterEvent?: (task: () => void) => void;
  /** Connector routing used by `updateConnectedArrows`. */
  reattachConnector?: ConnectorReattacher;
}
