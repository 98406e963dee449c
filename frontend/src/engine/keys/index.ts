export * from './keyboardShortcuts';
export {
  nudgeKeyDown,
  nudgeKeyUp,
  registerNudgeHandler,
  NudgeRegistry,
  useArrowKeyNudge,
  type Nudge,
  type NudgeHandler,
} from './nudge';
export { NudgeBurst } from './nudgeBurst';
export {
  handleShapeShortcut,
  shapeShortcutKind,
  useShapeShortcuts,
  SHAPE_KEYS,
  type ShapeShortcutContext,
  type ShapeShortcutEvent,
  type ShapeShortcutOptions,
} from './shapeShortcuts';
