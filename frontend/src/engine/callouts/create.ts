// The values of a newly placed callout.
import {
  CALLOUT_BASE_FONT_SIZE,
  CALLOUT_PLACEMENT_OFFSET,
  calloutVariantLabel,
  measureCallout,
  modeOf,
  resolveCalloutColor,
} from '../geometry/callout';
import type { CalloutMode, ShapeItem } from '../model';
import { nextCalloutNumber } from '../store/callouts';

export interface CalloutDefaultsLike {
  /** Any other text is read as a number callout's (`modeOf`). */
  mode: CalloutMode | (string & {});
  variant: string;
  startingNumber?: number;
  color?: string;
}

export interface PlaceOptions {
  /** Numbers continue after the callouts there (the whiteboard) or take the starting number as is (the editor). */
  numbering: 'continue' | 'starting';
  /** Number callouts placed by a click on the whiteboard take the colour for their label. */
  labelInColour: boolean;
}

/** The callout for a click at p (or a drop, whose mode, variant and colour stand in `defaults`). */
export function createCalloutItem(
  p: { x: number; y: number },
  defaults: CalloutDefaultsLike,
  shapes: readonly ShapeItem[],
  options: PlaceOptions = { numbering: 'continue', labelInColour: true },
): Omit<ShapeItem, 'id' | 'zIndex'> {
  const mode = modeOf(defaults.mode);
  const variant = defaults.variant;
  const start = defaults.startingNumber ?? 1;
  const calloutNumber =
    mode === 'number' ? (options.numbering === 'continue' ? nextCalloutNumber(shapes, start) : start) : undefined;
  const text = calloutVariantLabel(mode, variant);
  const size = measureCallout(mode, text, CALLOUT_BASE_FONT_SIZE);
  const textColor =
    mode === 'number'
      ? options.labelInColour
        ? defaults.color
        : undefined
      : resolveCalloutColor(mode, variant, defaults.color);
  return {
    type: 'callout',
    x: p.x - CALLOUT_PLACEMENT_OFFSET,
    y: p.y - CALLOUT_PLACEMENT_OFFSET,
    width: size.width,
    height: size.height,
    rotation: 0,
    fill: { type: 'solid', color: 'transparent' },
    opacity: 100,
    border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'solid', color: 'transparent' } },
    calloutMode: mode,
    calloutVariant: variant,
    ...(defaults.color ? { calloutColor: defaults.color } : {}),
    ...(calloutNumber !== undefined ? { calloutNumber } : {}),
    ...(text ? { text } : {}),
    textFontSize: CALLOUT_BASE_FONT_SIZE,
    ...(textColor ? { textColor } : {}),
  };
}
