// The colour and choice lists of the item option bars.

export const LINE_PALETTE: readonly string[] = [
  '#E5E7EB',
  '#D1D5DB',
  '#9CA3AF',
  '#6B7280',
  '#4B5563',
  '#374151',
  '#1F2937',
  '#111827',
  '#000000',
  '#FDE68A',
  '#FCD34D',
  '#FBBF24',
  '#F59E0B',
  '#D97706',
  '#B45309',
  '#92400E',
  '#78350F',
  '#F472B6',
  '#EC4899',
  '#6EE7B7',
  '#34D399',
  '#10B981',
  '#059669',
  '#047857',
  '#065F46',
  '#064E3B',
  '#86EFAC',
  '#4ADE80',
  '#22C55E',
  '#7DD3FC',
  '#38BDF8',
  '#0EA5E9',
  '#0284C7',
  '#0369A1',
  '#075985',
  '#0C4A6E',
  '#818CF8',
  '#6366F1',
  '#4F46E5',
  '#FCA5A5',
  '#F87171',
  '#EF4444',
  '#DC2626',
  '#B91C1C',
  '#991B1B',
  '#7F1D1D',
  '#C084FC',
  '#A855F7',
  '#7C3AED',
];
export const LINE_BRAND_COLOURS = ['#1E3A5F', '#EC4899', '#FCD34D'] as const;

export const SHAPE_TYPES = [
  { value: 'rectangle', label: 'Rectangle' },
  { value: 'circle', label: 'Circle' },
  { value: 'triangle', label: 'Triangle' },
  { value: 'polygon', label: 'Hexagon' },
] as const;
export const LINE_STYLES = [
  { value: 'solid', label: 'Solid' },
  { value: 'dashed', label: 'Dashed' },
  { value: 'dotted', label: 'Dotted' },
] as const;
export const ARROW_HEADS = [
  { value: 'none', label: 'None' },
  { value: 'thin', label: 'Line arrow' },
  { value: 'standard', label: 'Triangle arrow' },
  { value: 'notched', label: 'Reversed triangle' },
  { value: 'block', label: 'Circle arrow' },
  { value: 'triangle', label: 'Diamond arrow' },
] as const;
export const LINE_CAPS = [
  { value: 'none', label: 'None' },
  { value: 'arrow', label: 'Open arrow' },
  { value: 'filled', label: 'Filled arrow' },
  { value: 'dot', label: 'Dot' },
  { value: 'square', label: 'Square' },
] as const;

export const THICKNESS_RANGE = [1, 20] as const;
export const LINE_THICKNESS_PRESETS = [1, 2, 4, 6, 10, 16] as const;
export const CORNER_RADIUS_MAX = 50;

/** The effect tools' popup rows, with the letter that picks each tool. */
export const EFFECT_TOOL_ROWS = [
  { value: 'blur', label: 'Blur', key: 'B' },
  { value: 'pixelate', label: 'Pixelate', key: 'P' },
  { value: 'redact', label: 'Redact', key: 'R' },
] as const;
export type EffectToolId = (typeof EFFECT_TOOL_ROWS)[number]['value'];

export const SHAPE_MENU_ROWS = [
  { value: 'rectangle', label: 'Rectangle', key: 'R' },
  { value: 'circle', label: 'Circle', key: 'O' },
  { value: 'triangle', label: 'Triangle', key: 'Y' },
  { value: 'polygon', label: 'Hexagon', key: 'H' },
] as const;
export type ShapeMenuType = (typeof SHAPE_MENU_ROWS)[number]['value'];

export const SPOTLIGHT_SHAPE_ROWS = [
  { value: 'circle', label: 'Circle' },
  { value: 'rectangle', label: 'Rectangle' },
  { value: 'hexagon', label: 'Hexagon' },
  { value: 'triangle', label: 'Triangle' },
] as const;

/** How far the spotlight dims the rest of the picture, in percent. */
export const DIM_OPACITY_RANGE = [10, 95] as const;
