// Callout variants, colours and the natural size of a callout. The base unit is a label of 24 px.
import type { CalloutMode, ShapeItem } from '../model';
import { getMeasureContext } from './measure';

export interface CalloutVariant {
  id: string;
  label: string;
  color: string;
}

export const calloutVariantSets: Readonly<Record<'priority' | 'status', readonly CalloutVariant[]>> = {
  priority: [
    { id: 'critical', label: 'Critical', color: '#E51837' },
    { id: 'major', label: 'Major', color: '#F76B15' },
    { id: 'minor', label: 'Minor', color: '#E8A317' },
    { id: 'low', label: 'Low', color: '#30A46C' },
  ],
  status: [
    { id: 'approved', label: 'Approved', color: '#22A06B' },
    { id: 'bug', label: 'Bug', color: '#E51837' },
    { id: 'priority', label: 'Priority', color: '#FFD000' },
    { id: 'suggestion', label: 'Suggestion', color: '#6366F1' },
    { id: 'needs-review', label: 'Needs Review', color: '#E54F18' },
  ],
};

/** The colours the options panel shows the variant icons in; the canvas uses the sets above. */
export const calloutIconColors: Readonly<Record<string, string>> = {
  critical: '#E51837',
  major: '#F57E00',
  minor: '#FFD000',
  low: '#72C0A6',
  approved: '#72C0A6',
  bug: '#E51837',
  priority: '#FFD000',
  suggestion: '#1B59F8',
  'needs-review': '#E54F18',
};

export const CALLOUT_FALLBACK_COLOR = '#E5484D';
export const CALLOUT_BASE_FONT_SIZE = 24;
export const CALLOUT_FONT_FAMILY = 'Inter, system-ui, sans-serif';
export const CALLOUT_LABEL_FONT = `500 ${CALLOUT_BASE_FONT_SIZE}px ${CALLOUT_FONT_FAMILY}`;
export const CALLOUT_NUMBER_FONT = `700 11px ${CALLOUT_FONT_FAMILY}`;
export const CALLOUT_PADDING = 6;
export const CALLOUT_GAP = 8;
export const NUMBER_DIAMETER = 24;
const NUMBER_BASE_HEIGHT = 36;
export const GLYPH_SIZE = Math.max(20, CALLOUT_BASE_FONT_SIZE * 1.2);
const GLYPH_BASE_HEIGHT = Math.max(GLYPH_SIZE, CALLOUT_BASE_FONT_SIZE + 2 * 5);
/** Without a drawing context text is taken as this wide per character. */
const ESTIMATED_CHAR_WIDTH = 8;
/** A new callout's corner lies this far left of and above the point clicked. */
export const CALLOUT_PLACEMENT_OFFSET = 15;

export const modeOf = (mode: CalloutMode | string | undefined): CalloutMode =>
  mode === 'priority' || mode === 'status' ? mode : 'number';

export function findCalloutVariant(mode: string | undefined, id: string | undefined): CalloutVariant | undefined {
  if (mode !== 'priority' && mode !== 'status') return undefined;
  const set = calloutVariantSets[mode];
  return set.find((v) => v.id === id) ?? set[0];
}

export const calloutVariantLabel = (mode: string | undefined, id: string | undefined): string =>
  findCalloutVariant(mode, id)?.label ?? '';

export function resolveCalloutColor(
  mode: string | undefined,
  variant: string | undefined,
  color: string | undefined,
): string {
  return findCalloutVariant(mode, variant)?.color ?? (color || CALLOUT_FALLBACK_COLOR);
}

export interface CalloutSize {
  width: number;
  height: number;
  baseWidth: number;
  baseHeight: number;
  fontScale: number;
}

/** The width of a label in the callout font (always the 24 px base) plus 4, rounded up. */
export function calloutLabelWidth(text: string): number {
  if (!text) return 0;
  const measurer = getMeasureContext();
  let width: number;
  if (measurer) {
    measurer.font = CALLOUT_LABEL_FONT;
    width = measurer.measureText(text).width;
  } else {
    width = text.length * ESTIMATED_CHAR_WIDTH;
  }
  return Math.ceil(width + 4);
}

export function measureCallout(
  calloutMode: string | undefined,
  text: string | undefined,
  textFontSize: number | undefined,
): CalloutSize {
  const mode = modeOf(calloutMode);
  const w = calloutLabelWidth(text ?? '');
  const label = w > 0 ? CALLOUT_GAP + w : 0;
  const [baseWidth, baseHeight] =
    mode === 'number'
      ? [
          Math.max(CALLOUT_PADDING + NUMBER_DIAMETER + label + CALLOUT_PADDING, NUMBER_DIAMETER + 12),
          NUMBER_BASE_HEIGHT,
        ]
      : [Math.max(CALLOUT_PADDING + GLYPH_SIZE + label + CALLOUT_PADDING, GLYPH_SIZE + 12), GLYPH_BASE_HEIGHT];
  const fontScale = textFontSize && textFontSize > 0 ? textFontSize / CALLOUT_BASE_FONT_SIZE : 1;
  return { width: baseWidth * fontScale, height: baseHeight * fontScale, baseWidth, baseHeight, fontScale };
}

/** Where the label starts, in base units from the callout's left edge. */
export const calloutLabelOffset = (mode: string | undefined): number =>
  modeOf(mode) === 'number'
    ? CALLOUT_PADDING + NUMBER_DIAMETER + CALLOUT_GAP
    : CALLOUT_PADDING + GLYPH_SIZE + CALLOUT_GAP;

export const measureCalloutItem = (c: Pick<ShapeItem, 'calloutMode' | 'text' | 'textFontSize'>): CalloutSize =>
  measureCallout(c.calloutMode, c.text, c.textFontSize);
