export {
  ITEM_KINDS,
  ALL_KINDS,
  EDITOR_ONLY_LISTS,
  LIST_KEYS,
  WHITEBOARD_ONLY_LISTS,
  kindOf,
  moduleOf,
  moduleOfKind,
  withKind,
  type ItemKind,
  type ItemOf,
  type StoreNameOf,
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
