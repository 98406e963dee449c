export {
  ITEM_KINDS,
  ALL_KINDS,
  DRAWN_KINDS,
  EDITOR_KINDS,
  EDITOR_LIST_KEYS,
  LIST_KEYS,
  SELECTION_KEYS,
  WHITEBOARD_KINDS,
  WHITEBOARD_LIST_KEYS,
  kindOf,
  moduleOf,
  moduleOfKind,
  withKind,
  type EditorListKey,
  type ItemKind,
  type ItemOf,
  type StoreNameOf,
  type WhiteboardListKey,
} from './table';
export type { KindModule, HitKind, HitContext, PaintOptions, EraseResult, EraserNeeds, SelectionKey } from './module';
export {
  drawItem,
  getDrawableBounds,
  getIndexBounds,
  syncSpatialHash,
  hitItem,
  getItemAtPoint,
  type DrawItemOptions,
  type ItemHit,
  type ItemAtPointQuery,
} from './dispatch';
export { marqueeSelect, MARQUEE_MIN_SIZE, type MarqueeResult } from './marquee';
export { placed, placedAll } from './transform';
