// The colour grid every colour picker shows (the shape, stroke, callout and watermark pickers and
// the swatch dialog), its brand row, which swatches carry a border and which are light. Each
// picker lays the grid out its own way; the colours and the rules live here once.

/** Five rows of nine, neutral first: "no colour" and the greys, then pale, light, middle and dark. */
export const PALETTE_ROWS: readonly (readonly string[])[] = [
  ['transparent', '#FFFFFF', '#F6F6F6', '#EDEDED', '#D4D4D4', '#B3B3B3', '#919191', '#555555', '#1F1F20'],
  ['#F9F9EB', '#FBF3E5', '#FBF9E5', '#F0FAEB', '#EFFBF8', '#F2F8FD', '#F8F7FD', '#FCF3F8', '#FFF0F0'],
  ['#D8D8B1', '#FFD98E', '#FCF281', '#AAED92', '#86E6D9', '#9EDCFA', '#D8C7FF', '#FCB6D4', '#FEBBBE'],
  ['#949474', '#F6A324', '#E6C003', '#459C5B', '#359E92', '#2897DC', '#9E7EE6', '#E364A2', '#E95E5E'],
  ['#767656', '#B05B0D', '#A07602', '#147E42', '#0F766E', '#0561A6', '#7035CC', '#BE1A64', '#BF0C0C'],
];

/** The grid's "no colour" cell. */
export const NO_COLOUR = 'transparent';

export const BRAND_COLORS: readonly string[] = ['#0561A6', '#E364A2', '#FCF281'];

const PALE_ROW = 1;
const LIGHT_ROW = 2;
const NEUTRAL_BORDER = '#E9E9E9';

/**
 * Pale swatches carry a border so they show on white: the grey for white and "no colour", else
 * the column's light shade for a pale colour; none for the rest.
 */
export function paleSwatchBorder(colour: string): string | undefined {
  if (colour === NO_COLOUR || colour === '#FFFFFF') return NEUTRAL_BORDER;
  const column = PALETTE_ROWS[PALE_ROW].indexOf(colour);
  return column >= 0 ? PALETTE_ROWS[LIGHT_ROW][column] : undefined;
}

/** When a colour counts as light: its weighted lightness (0 to 1) above `above`. */
interface LightnessRule {
  weights: readonly [number, number, number];
  above: number;
}

/** The swatch dialog's rule: the Rec. 709 weights, above 0.78. */
const SWATCH_LIGHTNESS: LightnessRule = { weights: [0.2126, 0.7152, 0.0722], above: 0.78 };
/** The watermark picker's rule: the Rec. 601 weights, above 0.7. */
export const WATERMARK_LIGHTNESS: LightnessRule = { weights: [0.299, 0.587, 0.114], above: 0.7 };

/** Whether a "#RRGGBB…" colour is light under the rule, so a mark on it is drawn dark; false for anything else. */
export function isLightColor(colour: string, rule: LightnessRule = SWATCH_LIGHTNESS): boolean {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(colour);
  if (!m) return false;
  const [r, g, b] = [m[1], m[2], m[3]].map((h) => parseInt(h, 16));
  const [wr, wg, wb] = rule.weights;
  return (wr * r + wg * g + wb * b) / 255 > rule.above;
}
