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

export function borderDash(type: LineStyle, width: number): number[] {
  if (type === 'dashed') return [BORDER_DASH_ON, BORDER_DASH_OFF];
  if (type === 'dotted') return [BORDER_DOT_ON, BORDER_DOT_GAP_WIDTHS * width];
  return [];
}

export function lineDash(style: LineStyle, width: number): number[] {
  if (style === 'dashed') return [LINE_DASH_ON_WIDTHS * width, LINE_DASH_OFF_WIDTHS * width];
  if (style === 'dotted') return [LINE_DOT_ON, LINE_DOT_GAP_WIDTHS * width];
  return [];
}
