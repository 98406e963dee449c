// The swatch grid and the colour texts the swatch dialog reads and writes.
import { NO_COLOUR, PALETTE_ROWS, paleSwatchBorder } from '../../theme/palette';

export interface SwatchCell {
  /** Null is the "no colour" cell. */
  color: string | null;
  /** A 1.5 px border for pale cells. */
  border?: string;
}

const cell = (colour: string): SwatchCell => {
  if (colour === NO_COLOUR) return { color: null };
  const border = paleSwatchBorder(colour);
  return border ? { color: colour, border } : { color: colour };
};

/** The grid turned on its side, nine rows of five: dark, middle, light, pale (bordered) and a neutral. */
export const swatchPalette: readonly (readonly SwatchCell[])[] = PALETTE_ROWS[0].map((_, column) =>
  [...PALETTE_ROWS].reverse().map((row) => cell(row[column])),
);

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
