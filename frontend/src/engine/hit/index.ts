export { SpatialHash, DEFAULT_CELL_SIZE } from './spatialHash';
export { getIndexBounds, syncSpatialHash } from './indexBounds';
export * from './itemHits';
export * from './handles';
export { getItemAtPoint, hitItem, type ItemHit, type HitKind, type ItemAtPointQuery } from './itemAtPoint';
export { marqueeSelect, MARQUEE_MIN_SIZE, type MarqueeResult } from './marquee';
export { HIT_TOLERANCE_PX, END_GRAB_PX, type Surface } from './surface';
