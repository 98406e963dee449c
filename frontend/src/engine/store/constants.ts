/** Snapshots kept by the editor store (so 199 undo steps). */
export const HISTORY_LIMIT_EDITOR = 200;
/** Snapshots kept by the whiteboard store (so 99 undo steps). */
export const HISTORY_LIMIT_WHITEBOARD = 100;

export interface WidthRange {
  /** Pixels. */
  min: number;
  /** Pixels. */
  max: number;
}

export const PEN_WIDTH_RANGE_EDITOR: WidthRange = { min: 1, max: 50 };
export const PEN_WIDTH_RANGE_WHITEBOARD: WidthRange = { min: 1, max: 16 };
export const HIGHLIGHTER_WIDTH_RANGE: WidthRange = { min: 8, max: 40 };

/** How far a duplicate lands right of and below its original, in item units. */
export const DUPLICATE_OFFSET_UNITS = 10;

/** Half a zIndex step: where bring-forward and send-backward place the selection's edge. */
export const Z_HALF_STEP = 0.5;

export const clampWidth = (width: number, range: WidthRange): number => Math.min(range.max, Math.max(range.min, width));
