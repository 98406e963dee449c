// The arithmetic of the dialog's numeric controls: a track, a typed field and step buttons.

export interface NumericRange {
  min: number;
  max: number;
  /** Every value is a whole number of steps from the minimum. */
  step?: number;
}

const clamp = (v: number, r: NumericRange) => Math.min(r.max, Math.max(r.min, v));

/** The value a press or drag at `fraction` of the track's width sets. */
export function valueAtFraction(fraction: number, r: NumericRange): number {
  const step = r.step ?? 1;
  const f = Math.min(1, Math.max(0, Number.isFinite(fraction) ? fraction : 0));
  return clamp(r.min + Math.round((f * (r.max - r.min)) / step) * step, r);
}

/** The share of the track a value fills. */
export const fractionOf = (value: number, r: NumericRange): number =>
  r.max > r.min ? (clamp(value, r) - r.min) / (r.max - r.min) : 0;

/** One step up (+1) or down (-1), within the range. */
export const stepBy = (value: number, direction: 1 | -1, r: NumericRange): number =>
  clamp(value + direction * (r.step ?? 1), r);

/** What the typed field lets through while typing: digits, "-" and ".". */
export const typedCharacters = (text: string): string => text.replace(/[^0-9.-]/g, '');

/** The value the field commits on leaving: a number clamped into the range, else the current value. */
export function commitTyped(text: string, current: number, r: NumericRange): number {
  const trimmed = text.trim();
  if (trimmed === '' || trimmed === '-' || trimmed === '.') return current;
  const n = Number(trimmed);
  return Number.isFinite(n) ? clamp(n, r) : current;
}
