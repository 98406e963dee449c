// The values the effects panel shows and writes.
import type { EffectDefaults, EffectRegion, EffectType, RedactPattern } from '../model';

export const BRUSH_MIN = 4;
export const BRUSH_MAX = 80;
const BRUSH_STEP = 4;
export const BRUSH_PRESETS = [4, 10, 20, 36, 56] as const;

export const REDACT_COLOURS: readonly { name: string; color: string }[] = [
  { name: 'Black', color: '#000000' },
  { name: 'Dark Gray', color: '#374151' },
  { name: 'Gray', color: '#6B7280' },
  { name: 'Navy', color: '#1E3A5F' },
  { name: 'Dark Red', color: '#7F1D1D' },
  { name: 'White', color: '#FFFFFF' },
];

export const EFFECT_TYPES: readonly { type: EffectType; label: string; key: string; accent: string }[] = [
  { type: 'blur', label: 'Blur', key: 'K', accent: '#3B82F6' },
  { type: 'pixelate', label: 'Pixelate', key: 'W', accent: '#A855F7' },
  { type: 'redact', label: 'Redact', key: 'D', accent: '#374151' },
];

export interface EffectPanelValues {
  effectType: EffectType;
  blurRadius: number;
  pixelSize: number;
  redactColor: string;
  redactPattern: RedactPattern;
  strokeWidth: number;
}

/** From the selected region, else the defaults, else the panel's own fallbacks. */
export function effectPanelValues(
  selected: EffectRegion | null | undefined,
  defaults: Partial<EffectDefaults> | null | undefined,
): EffectPanelValues {
  const from = (selected ?? defaults ?? {}) as Partial<EffectRegion & EffectDefaults>;
  return {
    effectType: from.effectType ?? 'blur',
    blurRadius: from.blurRadius ?? 8,
    pixelSize: from.pixelSize ?? 10,
    redactColor: from.redactColor ?? '#000000',
    redactPattern: from.redactPattern ?? 'solid',
    strokeWidth: from.strokeWidth ?? 4,
  };
}

export const stepBrush = (size: number, direction: -1 | 1): number =>
  Math.max(BRUSH_MIN, Math.min(BRUSH_MAX, size + BRUSH_STEP * direction));

export function nearestBrushPreset(size: number): number {
  return BRUSH_PRESETS.reduce((best, p) => (Math.abs(p - size) < Math.abs(best - size) ? p : best), BRUSH_PRESETS[0]);
}

/** "Reset to defaults" for each type. */
export function resetEffectValues(type: EffectType): Partial<EffectPanelValues> {
  if (type === 'blur') return { blurRadius: 8, strokeWidth: 40 };
  if (type === 'pixelate') return { pixelSize: 10, strokeWidth: 40 };
  return { redactColor: '#000000', strokeWidth: 40 };
}
