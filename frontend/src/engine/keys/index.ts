export * from './keyboardShortcuts';
export {
  nudgeKeyDown,
  nudgeKeyUp,
  registerNudgeHandler,
  useArrowKeyNudge,
  type Nudge,
  type NudgeHandler,
} from './nudge';
export { NudgeBurst } from './nudgeBurst';
