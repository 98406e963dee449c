// The watermark colour popover's swatches: five rows of nine, the first one the disabled
// "Transparent" cell, and three brand colours.

export const WATERMARK_PALETTE: readonly (readonly string[])[] = [
  ['transparent', '#FFFFFF', '#F6F6F6', '#EDEDED', '#D4D4D4', '#B3B3B3', '#919191', '#555555', '#1F1F20'],
  ['#F9F9EB', '#FBF3E5', '#FBF9E5', '#F0FAEB', '#EFFBF8', '#F2F8FD', '#F8F7FD', '#FCF3F8', '#FFF0F0'],
  ['#D8D8B1', '#FFD98E', '#FCF281', '#AAED92', '#86E6D9', '#9EDCFA', '#D8C7FF', '#FCB6D4', '#FEBBBE'],
  ['#949474', '#F6A324', '#E6C003', '#459C5B', '#359E92', '#2897DC', '#9E7EE6', '#E364A2', '#E95E5E'],
  ['#767656', '#B05B0D', '#A07602', '#147E42', '#0F766E', '#0561A6', '#7035CC', '#BE1A64', '#BF0C0C'],
];

export const WATERMARK_BRAND_COLORS: readonly string[] = ['#0561A6', '#E364A2', '#FCF281'];

/** Light colours carry a dark check mark: luminance 0.299 R + 0.587 G + 0.114 B above 0.7. */
export function isLightSwatch(color: string): boolean {
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})/i.exec(color);
  if (!m) return false;
  const [r, g, b] = [m[1], m[2], m[3]].map((h) => parseInt(h, 16));
  return (0.299 * r + 0.587 * g + 0.114 * b) / 255 > 0.7;
}
