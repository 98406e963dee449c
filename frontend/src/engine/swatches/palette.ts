// The swatch grid, brand colours and the colour texts the swatch dialog reads and writes.

export interface SwatchCell {
  /** Null is the "no colour" cell. */
  color: string | null;
  /** A 1.5 px border for pale cells. */
  border?: string;
}

const cell = (color: string | null, border?: string): SwatchCell => (border ? { color, border } : { color });

/** Nine rows of five: dark, middle, light, pale (bordered) and a neutral. */
export const swatchPalette: readonly (readonly SwatchCell[])[] = [
  [cell('#767656'), cell('#949474'), cell('#D8D8B1'), cell('#F9F9EB', '#D8D8B1'), cell(null)],
  [cell('#B05B0D'), cell('#F6A324'), cell('#FFD98E'), cell('#FBF3E5', '#FFD98E'), cell('#FFFFFF', '#E9E9E9')],
  [cell('#A07602'), cell('#E6C003'), cell('#FCF281'), cell('#FBF9E5', '#FCF281'), cell('#F6F6F6')],
  [cell('#147E42'), cell('#459C5B'), cell('#AAED92'), cell('#F0FAEB', '#AAED92'), cell('#EDEDED')],
  [cell('#0F766E'), cell('#359E92'), cell('#86E6D9'), cell('#EFFBF8', '#86E6D9'), cell('#D4D4D4')],
  [cell('#0561A6'), cell('#2897DC'), cell('#9EDCFA'), cell('#F2F8FD', '#9EDCFA'), cell('#B3B3B3')],
  [cell('#7035CC'), cell('#9E7EE6'), cell('#D8C7FF'), cell('#F8F7FD', '#D8C7FF'), cell('#919191')],
  [cell('#BE1A64'), cell('#E364A2'), cell('#FCB6D4'), cell('#FCF3F8', '#FCB6D4'), cell('#555555')],
  [cell('#BF0C0C'), cell('#E95E5E'), cell('#FEBBBE'), cell('#FFF0F0', '#FEBBBE'), cell('#1F1F20')],
];

export const brandColors: readonly string[] = ['#0561A6', '#E364A2', '#FCF281'];

/** A colour and its opacity (0-100) as the dialog holds them. */
export interface SwatchValue {
  color: string;
  opacity: number;
}

const BLACK: SwatchValue = { color: '#000000', opacity: 100 };

/** "#RRGGBB" at 100, "#RRGGBBAA" at round(AA / 255 x 100); anything else black at 100. */
export function parseSwatchColor(text: string | null | undefined): SwatchValue {
  const m = /^#([0-9a-f]{6})([0-9a-f]{2})?$/i.exec(text ?? '');
  if (!m) return BLACK;
  const color = `#${m[1].toUpperCase()}`;
  return { color, opacity: m[2] ? Math.round((parseInt(m[2], 16) / 255) * 100) : 100 };
}

/** The colour with two alpha digits appended when the opacity is under 100. */
export function formatSwatchColor(color: string, opacity: number): string {
  const base = color.toUpperCase();
  if (opacity >= 100) return base;
  const alpha = Math.max(0, Math.min(255, Math.round((opacity / 100) * 255)));
  return base + alpha.toString(16).toUpperCase().padStart(2, '0');
}

/** Light colours get a dark check mark. */
export function isLightColor(color: string): boolean {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(color);
  if (!m) return false;
  const [r, g, b] = [m[1], m[2], m[3]].map((h) => parseInt(h, 16));
  return (0.2126 * r + 0.7152 * g + 0.0722 * b) / 255 > 0.78;
}
