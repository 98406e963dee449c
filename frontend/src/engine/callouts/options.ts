// The choices of the callout options and what they do to a selected callout.
import { calloutVariantLabel, measureCallout, modeOf, resolveCalloutColor } from '../geometry/callout';
import type { CalloutMode, ShapeItem } from '../model';

export const STARTING_NUMBER_COLOURS = ['#0062FF', '#E51837', '#9116F9', '#F6A324', '#FF00FF', '#000000'] as const;
export const NUMBER_SWATCHES = ['#AAED92', '#86E6D9', '#9EDCFA', '#D8C7FF', '#FCB6D4', '#1B59F8'] as const;
export const MODE_SEGMENTS: readonly { mode: CalloutMode; label: string; variant: string }[] = [
  { mode: 'number', label: 'Numbered', variant: 'number' },
  { mode: 'priority', label: 'Priority', variant: 'critical' },
  { mode: 'status', label: 'Status', variant: 'approved' },
];
export const CALLOUT_RESET_NOTICE = 'Numbering reset — next callout will be 1';
/** A variant press becomes a drag once the pointer has moved this far. */
export const VARIANT_DRAG_THRESHOLD_PX = 6;
const CUSTOM_SLOTS = 5;

export interface CalloutOptionsValue {
  mode: CalloutMode | string;
  variant: string;
  color?: string;
  startingNumber?: number;
}

export type CalloutOptionsPatch = Partial<Pick<CalloutOptionsValue, 'mode' | 'variant' | 'startingNumber'>> & {
  color?: string | undefined;
};

/** A typed custom starting number: 1 to 99, or nothing. */
export function parseCustomNumber(text: string): number | null {
  const digits = text.replace(/\D/g, '');
  if (digits === '') return null;
  const n = Number(digits);
  return n >= 1 && n <= 99 ? n : null;
}

/** Five custom slots filled round-robin, the oldest replaced first. */
export function storeCustomNumber(
  slots: readonly (number | null)[],
  next: number,
  value: number,
): { slots: (number | null)[]; next: number } {
  const out = slots.length === CUSTOM_SLOTS ? slots.slice() : Array<number | null>(CUSTOM_SLOTS).fill(null);
  out[next % CUSTOM_SLOTS] = value;
  return { slots: out, next: (next + 1) % CUSTOM_SLOTS };
}

/** The number the k-th starting-number button (0-based) shows. */
export const startingButtonNumber = (k: number, slots: readonly (number | null)[]): number =>
  k === 0 ? 1 : (slots[k - 1] ?? k + 1);

/**
 * What a change in the selected callout's options does: a starting number renumbers just this
 * callout (and colours it when the patch has a colour); anything else sets mode, variant and
 * colour, relabels when the mode or variant changed, and measures the callout again.
 */
export function selectedCalloutPatch(callout: ShapeItem, patch: CalloutOptionsPatch): Partial<ShapeItem> {
  if (patch.startingNumber !== undefined) {
    return {
      calloutNumber: patch.startingNumber,
      ...(patch.color !== undefined ? { calloutColor: patch.color, textColor: patch.color } : {}),
    };
  }
  const mode = modeOf(patch.mode ?? callout.calloutMode);
  const variant = patch.variant ?? callout.calloutVariant ?? 'critical';
  const color = patch.color !== undefined ? patch.color : callout.calloutColor;
  const changed = mode !== modeOf(callout.calloutMode) || variant !== callout.calloutVariant;
  const label = calloutVariantLabel(mode, variant);
  const text = changed ? label : (callout.text ?? label);
  const size = measureCallout(mode, text, callout.textFontSize ?? 24);
  return {
    calloutMode: mode,
    calloutVariant: variant,
    calloutColor: color,
    text: text || undefined,
    textColor: mode === 'number' ? color : resolveCalloutColor(mode, variant, color),
    width: size.width,
    height: size.height,
  };
}
