export {
  computePlacement,
  placeWithinBoundary,
  overlapsAvoided,
  type Placement,
  type PlacementRect,
  type Side,
  type Align,
} from './placement';
export {
  useSmartPlacement,
  type SmartPlacementOptions,
  type SmartPlacement,
  type AnchorRect,
} from './useSmartPlacement';
export { clampDragMovement, applyDragOffset, DRAG_GRIP_MARGIN } from './dragGrip';
export { useDragGrip, type DragGripOptions, type DragGripState, type GripHandlers } from './useDragGrip';
export { DragGrip, type DragGripProps } from './DragGrip';
export { getToolCursor, getResizeCursor, SURFACE_CURSORS, CURSOR_SIZE, type ToolCursor } from './cursors';
