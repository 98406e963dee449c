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
  stopImmediatePropagation?(): void;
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
  e.stopImmediatePropagation?.();
  return true;
}

export function nudgeKeyUp(e: NudgeKeyEvent, state: ArrowKeyState = pageArrowKeys): void {
  const key = getArrowKeyId(e);
  if (key) state.scheduleRelease(key);
}

/**
 * The registrations of nudge handlers in order; the latest is the active one. When the active one
 * goes while others stand, the latest of those takes over, never a handler whose host has gone.
 * Listening starts with the first registration and stops with the last.
 */
export class NudgeRegistry {
  private readonly entries: NudgeHandler[] = [];
  private detach: (() => void) | null = null;

  constructor(
    private readonly listen: (registry: NudgeRegistry) => () => void,
    private readonly state: ArrowKeyState = pageArrowKeys,
  ) {}

  get active(): NudgeHandler | null {
    return this.entries[this.entries.length - 1] ?? null;
  }

  get count(): number {
    return this.entries.length;
  }

  register(handler: NudgeHandler): () => void {
    // Each registration is its own entry, so one handler registered twice is released twice.
    const entry: NudgeHandler = (nudge) => handler(nudge);
    this.entries.push(entry);
    if (this.entries.length === 1) this.detach = this.listen(this);
    return () => {
      const at = this.entries.indexOf(entry);
      if (at < 0) return;
      this.entries.splice(at, 1);
      if (this.entries.length > 0) return;
      this.detach?.();
      this.detach = null;
      this.state.reset();
    };
  }
}

function listenOnPage(registry: NudgeRegistry): () => void {
  const down = (e: KeyboardEvent) => void nudgeKeyDown(e, registry.active);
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

const pageNudges = new NudgeRegistry(listenOnPage);

/** Makes `handler` the page's nudge handler until the returned release runs. */
export const registerNudgeHandler = (handler: NudgeHandler): (() => void) => pageNudges.register(handler);

export function useArrowKeyNudge(handler: NudgeHandler, enabled = true): void {
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => {
    if (!enabled) return;
    return registerNudgeHandler((n) => current.current(n));
  }, [enabled]);
}
