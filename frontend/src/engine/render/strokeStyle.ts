import type { LineStyle } from '../model';

/** Dash of a shape border: fixed lengths in item units, whatever the border width. */
export const BORDER_DASH_ON = 12;
export const BORDER_DASH_OFF = 8;
/** A dotted border is 1-unit dots, 2 border widths apart, with round caps. */
export const BORDER_DOT_ON = 1;
export const BORDER_DOT_GAP_WIDTHS = 2;

/** Dash of lines and arrows, in stroke widths. */
export const LINE_DASH_ON_WIDTHS = 3;
export const LINE_DASH_OFF_WIDTHS = 2;
export const LINE_DOT_ON = 1;
export const LINE_DOT_GAP_WIDTHS = 2.5;

/** No dash. Shared: dash patterns handed out here are never changed. */
export const SOLID: readonly number[] = Object.freeze([]);
const BORDER_DASHED: readonly number[] = Object.freeze([BORDER_DASH_ON, BORDER_DASH_OFF]);

/** Patterns that depend on a width, made once per style and width. */
const byWidth = new Map<string, Map<number, readonly number[]>>();

function widthPattern(key: string, width: number, make: (width: number) => number[]): readonly number[] {
  let patterns = byWidth.get(key);
  if (!patterns) {
    patterns = new Map();
    byWidth.set(key, patterns);
  }
  let pattern = patterns.get(width);
  if (!pattern) {
    if (patterns.size >= 256) patterns.clear();
    pattern = Object.freeze(make(width));
    patterns.set(width, pattern);
  }
  return pattern;
}

export function borderDash(type: LineStyle, width: number): readonly number[] {
  if (type === 'dashed') return BORDER_DASHED;
  if (type === 'dotted') return widthPattern('border-dotted', width, (w) => [BORDER_DOT_ON, BORDER_DOT_GAP_WIDTHS * w]);
  return SOLID;
}

export function lineDash(style: LineStyle, width: number): readonly number[] {
  if (style === 'dashed')
    return widthPattern('line-dashed', width, (w) => [LINE_DASH_ON_WIDTHS * w, LINE_DASH_OFF_WIDTHS * w]);
  if (style === 'dotted') return widthPattern('line-dotted', width, (w) => [LINE_DOT_ON, LINE_DOT_GAP_WIDTHS * w]);
  return SOLID;
}
