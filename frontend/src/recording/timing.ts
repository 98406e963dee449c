// When an annotation is drawn on a recording: each item has a window [start, start + duration).

export interface ItemTiming {
  /** Seconds, never below 0. */
  start: number;
  /** Seconds, never below 0.1. */
  duration: number;
}

export const DEFAULT_TIMING_DURATION = 3;
const MIN_TIMING_DURATION = 0.1;
export const DURATION_PRESETS = [1, 2, 3, 5, 10] as const;

/** A timing with both lower bounds applied; a value that is not a number takes the bound. */
export function makeTiming(start: number, duration: number = DEFAULT_TIMING_DURATION): ItemTiming {
  return {
    start: Number.isFinite(start) ? Math.max(0, start) : 0,
    duration: Number.isFinite(duration) ? Math.max(MIN_TIMING_DURATION, duration) : MIN_TIMING_DURATION,
  };
}

export function isTimingVisibleAt(timing: ItemTiming | undefined | null, t: number): boolean {
  return !!timing && timing.start <= t && t < timing.start + timing.duration;
}

/** "0.3s", "3s", "2.5s". */
export function formatTimingDuration(seconds: number): string {
  if (seconds < 1) return `${Math.round(seconds * 10) / 10}s`;
  if (Number.isInteger(seconds)) return `${seconds}s`;
  return `${seconds.toFixed(1)}s`;
}
