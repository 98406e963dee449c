// The values of an effect region drawn with an effect tool.
import type { EffectDefaults, EffectRegion, EffectType, StrokePoint } from '../model';

export function createEffectRegionValues(
  points: readonly StrokePoint[],
  tool: EffectType,
  defaults: EffectDefaults,
): Omit<EffectRegion, 'id' | 'zIndex'> | null {
  if (points.length === 0) return null;
  return {
    type: 'effect',
    effectType: tool,
    points: points.slice(),
    strokeWidth: defaults.strokeWidth,
    opacity: defaults.opacity,
    blurRadius: defaults.blurRadius,
    pixelSize: defaults.pixelSize,
    redactColor: defaults.redactColor,
    ...(defaults.redactPattern ? { redactPattern: defaults.redactPattern } : {}),
  };
}
