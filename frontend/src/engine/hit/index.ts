export { SpatialHash, DEFAULT_CELL_SIZE } from './spatialHash';
export * from './itemHits';
export * from './handles';
export { HIT_TOLERANCE_PX, END_GRAB_PX, type Surface } from './surface';
