// The watermark's settings record, its two default copies, and the one way stored or imported
// settings become a record the painter can trust.
import { theme } from '../../theme/tokens';

export interface WatermarkSettings {
  /** Blank (only spaces) paints nothing. */
  text: string;
  font: string;
  color: string;
  /** Font size in pixels. */
  size: number;
  /** Degrees; each copy turns about its own centre. */
  rotation: number;
  /** Pixels from the end of one copy to the start of the next. */
  horizontalSpacing: number;
  /** Pixels between rows, added to the font size. */
  verticalSpacing: number;
  /** Percent. */
  opacity: number;
  /** New captures open with the watermark on, and their saved file and clipboard copy carry it. */
  enabled: boolean;
  /** Whiteboard image and PDF exports carry the watermark. */
  whiteboardEnabled: boolean;
}

export const WATERMARK_STORAGE_KEY = 'vantorel-watermark-settings';

export const WATERMARK_FONTS = [
  'Arial',
  'Helvetica',
  'Georgia',
  'Times New Roman',
  'Verdana',
  'Courier New',
  'Impact',
] as const;

/** The ranges the dialog's controls allow; opacity reaches 0 through the colour popover. */
export const WATERMARK_RANGES = {
  size: { min: 8, max: 72 },
  rotation: { min: -180, max: 180 },
  horizontalSpacing: { min: 0, max: 300 },
  verticalSpacing: { min: 0, max: 300 },
  opacity: { min: 0, max: 100 },
} as const;

export const DEFAULT_WATERMARK_SETTINGS: Readonly<WatermarkSettings> = Object.freeze({
  text: 'Vantorel',
  font: 'Inter',
  color: theme.color.accent,
  size: 24,
  rotation: 0,
  horizontalSpacing: 150,
  verticalSpacing: 100,
  opacity: 60,
  enabled: false,
  whiteboardEnabled: false,
});

export const DEFAULT_WHITEBOARD_WATERMARK_SETTINGS: Readonly<WatermarkSettings> = Object.freeze({
  ...DEFAULT_WATERMARK_SETTINGS,
  font: 'Arial',
  color: '#00A3FF',
});

/** The dialog's text field takes no more; a longer stored or imported text is cut to it. */
export const WATERMARK_TEXT_MAX_LENGTH = 200;

type NumericField = keyof typeof WATERMARK_RANGES;

function numberIn(value: unknown, field: NumericField, fallback: number): number {
  const n = typeof value === 'string' && value.trim() !== '' ? Number(value) : value;
  if (typeof n !== 'number' || !Number.isFinite(n)) return fallback;
  const { min, max } = WATERMARK_RANGES[field];
  return Math.min(max, Math.max(min, n));
}

const textOr = (value: unknown, fallback: string): string => (typeof value === 'string' ? value : fallback);
const boolOr = (value: unknown, fallback: boolean): boolean => (typeof value === 'boolean' ? value : fallback);

/**
 * Lays a stored or imported record over `defaults`: fields of the right type win, others take the
 * default, and numbers are clamped into the dialog's ranges. Settings come from web storage and
 * from project files, and a size of 0 with no spacing would otherwise tile forever.
 */
export function mergeWatermarkSettings(raw: unknown, defaults: Readonly<WatermarkSettings>): WatermarkSettings {
  const r = (raw && typeof raw === 'object' ? raw : {}) as Record<string, unknown>;
  return {
    text: textOr(r.text, defaults.text).slice(0, WATERMARK_TEXT_MAX_LENGTH),
    font: textOr(r.font, defaults.font).slice(0, 100),
    color: textOr(r.color, defaults.color).slice(0, 100),
    size: numberIn(r.size, 'size', defaults.size),
    rotation: numberIn(r.rotation, 'rotation', defaults.rotation),
    horizontalSpacing: numberIn(r.horizontalSpacing, 'horizontalSpacing', defaults.horizontalSpacing),
    verticalSpacing: numberIn(r.verticalSpacing, 'verticalSpacing', defaults.verticalSpacing),
    opacity: numberIn(r.opacity, 'opacity', defaults.opacity),
    enabled: boolOr(r.enabled, defaults.enabled),
    whiteboardEnabled: boolOr(r.whiteboardEnabled, defaults.whiteboardEnabled),
  };
}

/** Whether the settings would paint anything at all. */
export const hasWatermarkText = (settings: Pick<WatermarkSettings, 'text'> | null | undefined): boolean =>
  Boolean(settings && typeof settings.text === 'string' && settings.text.trim() !== '');
