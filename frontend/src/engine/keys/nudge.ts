// Arrow-key nudging: one active handler per page (the latest registered), listeners installed
// while any registration stands.
import { useEffect, useRef } from 'react';
import {
  getArrowKeyId,
  isEditableTarget,
  NUDGE_STEP,
  NUDGE_STEP_SHIFT,
  pageArrowKeys,
  type ArrowKeyState,
} from './keyboardShortcuts';

export interface Nudge {
  dx: number;
  dy: number;
  shiftKey: boolean;
}
/** True when it moved something. */
export type NudgeHandler = (nudge: Nudge) => boolean;

interface NudgeKeyEvent {
  key: string;
  code?: string;
  altKey?: boolean;
  ctrlKey?: boolean;
  metaKey?: boolean;
  shiftKey?: boolean;
  target?: EventTarget | null;
  preventDefault?(): void;
  stopPropagation?(): void;
}

/** One key-down for a nudge handler; true when it moved something (and the event was taken). */
export function nudgeKeyDown(
  e: NudgeKeyEvent,
  handler: NudgeHandler | null,
  state: ArrowKeyState = pageArrowKeys,
): boolean {
  if (!handler || isEditableTarget(e.target ?? null)) return false;
  const key = getArrowKeyId(e);
  if (!key || e.altKey || e.ctrlKey || e.metaKey) return false;
  state.press(key);
  const { dx, dy } = state.delta(e.shiftKey ? NUDGE_STEP_SHIFT : NUDGE_STEP);
  if (dx === 0 && dy === 0) return false;
  if (!handler({ dx, dy, shiftKey: !!e.shiftKey })) return false;
  e.preventDefault?.();
  e.stopPropagation?.();
  return true;
}

export function nudgeKeyUp(e: NudgeKeyEvent, state: ArrowKeyState = pageArrowKeys): void {
  const key = getArrowKeyId(e);
  if (key) state.scheduleRelease(key);
}

let active: NudgeHandler | null = null;
let count = 0;
let detach: (() => void) | null = null;

function install(): () => void {
  const down = (e: KeyboardEvent) => void nudgeKeyDown(e, active);
  const up = (e: KeyboardEvent) => nudgeKeyUp(e);
  const blur = () => pageArrowKeys.reset();
  const visibility = () => {
    if (document.visibilityState === 'hidden') pageArrowKeys.reset();
  };
  document.addEventListener('keydown', down, true);
  document.addEventListener('keyup', up, true);
  window.addEventListener('blur', blur);
  document.addEventListener('visibilitychange', visibility);
  return () => {
    document.removeEventListener('keydown', down, true);
    document.removeEventListener('keyup', up, true);
    window.removeEventListener('blur', blur);
    document.removeEventListener('visibilitychange', visibility);
  };
}

/** Makes `handler` the page's nudge handler until the returned release runs. */
export function registerNudgeHandler(handler: NudgeHandler): () => void {
  active = handler;
  count += 1;
  if (count === 1) detach = install();
  let released = false;
  return () => {
    if (released) return;
    released = true;
    count -= 1;
    if (count > 0) return;
    active = null;
    detach?.();
    detach = null;
    pageArrowKeys.reset();
  };
}

export function useArrowKeyNudge(handler: NudgeHandler, enabled = true): void {
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => {
    if (!enabled) return;
    return registerNudgeHandler((n) => current.current(n));
  }, [enabled]);
}
