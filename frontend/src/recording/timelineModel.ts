// The timeline's decisions that do not need a page: which item it times, what a key does, and
// where a bar sits on the track.
import { EDITOR_KINDS, ITEM_KINDS, type SelectionKey } from '../engine/kinds';
import type { ItemTiming } from './timing';

/** The selection fields the timeline reads: those of the kinds an editor's picture holds. */
const TIMED_SELECTIONS: readonly SelectionKey[] = EDITOR_KINDS.map((kind) => ITEM_KINDS[kind].selection);

type TimedSelection = { selectedIds: ReadonlySet<string> } & Partial<Record<SelectionKey, string | null>>;

export function selectedTimedItem(selection: TimedSelection): string | null {
  if (selection.selectedIds.size === 1) return [...selection.selectedIds][0];
  for (const key of TIMED_SELECTIONS) {
    const id = selection[key];
    if (id) return id;
  }
  return null;
}

type TimelineKeyAction = { kind: 'togglePlay' } | { kind: 'skip'; seconds: number } | { kind: 'step'; frames: number };

/** Typing into a field of the editor must not drive playback. */
function isTypingTarget(target: EventTarget | null): boolean {
  const tag = (target as { tagName?: string } | null)?.tagName?.toUpperCase();
  if (tag === 'INPUT' || tag === 'TEXTAREA' || tag === 'SELECT') return true;
  return (target as { isContentEditable?: boolean } | null)?.isContentEditable === true;
}

export function timelineKeyAction(event: { key: string; target: EventTarget | null }): TimelineKeyAction | null {
  if (isTypingTarget(event.target)) return null;
  switch (event.key) {
    case ' ':
      return { kind: 'togglePlay' };
    case 'j':
    case 'J':
      return { kind: 'skip', seconds: -5 };
    case 'l':
    case 'L':
      return { kind: 'skip', seconds: 5 };
    case 'ArrowLeft':
      return { kind: 'step', frames: -1 };
    case 'ArrowRight':
      return { kind: 'step', frames: 1 };
    default:
      return null;
  }
}

/** Left and width of a timing's bar in percent of the track; nothing sits anywhere without a length. */
export function barGeometry(timing: ItemTiming, duration: number): { left: number; width: number } {
  if (!(duration > 0)) return { left: 0, width: 0.5 };
  // A timing may run past the clip (a whole-clip item, a clip shorter than first reported): the
  // bar stops at the track's end, and the thinnest bar still fits inside it.
  const left = Math.min(99.5, Math.max(0, (timing.start / duration) * 100));
  const width = Math.min(100 - left, Math.max(0.5, (timing.duration / duration) * 100));
  return { left, width };
}

/** The time under a horizontal position on the track, clamped to it. */
export function timeAtPosition(clientX: number, track: { left: number; width: number }, duration: number): number {
  if (!(duration > 0) || !(track.width > 0)) return 0;
  const ratio = Math.min(1, Math.max(0, (clientX - track.left) / track.width));
  return ratio * duration;
}
