import { describe, expect, it } from 'vitest';
import { defaultEffectDefaults } from '../model';
import { effectPanelValues, nearestBrushPreset, resetEffectValues, stepBrush } from './panelValues';

describe('the effects panel', () => {
  it('shows the selected region, else the defaults, else its fallbacks', () => {
    expect(effectPanelValues(null, null)).toEqual({
      effectType: 'blur',
      blurRadius: 8,
      pixelSize: 10,
      redactColor: '#000000',
      redactPattern: 'solid',
      strokeWidth: 4,
    });
    expect(effectPanelValues(null, defaultEffectDefaults).strokeWidth).toBe(defaultEffectDefaults.strokeWidth);
    const region = {
      id: 'r',
      zIndex: 1,
      type: 'effect',
      effectType: 'redact',
      points: [],
      strokeWidth: 12,
      opacity: 100,
      blurRadius: 3,
      pixelSize: 5,
      redactColor: '#FFFFFF',
      redactPattern: 'dots',
    } as const;
    expect(effectPanelValues(region, defaultEffectDefaults)).toMatchObject({
      effectType: 'redact',
      redactPattern: 'dots',
      strokeWidth: 12,
    });
  });

  it.each([
    [4, -1, 4],
    [6, -1, 4],
    [78, 1, 80],
    [80, 1, 80],
    [20, 1, 24],
  ] as const)('brush %i stepped %i is %i', (size, dir, expected) => {
    expect(stepBrush(size, dir)).toBe(expected);
  });

  it.each([
    [4, 4],
    [14, 10],
    [16, 20],
    [47, 56],
    [80, 56],
  ])('brush %i highlights the preset %i', (size, preset) => {
    expect(nearestBrushPreset(size)).toBe(preset);
  });

  it('resets each type to its own defaults', () => {
    expect(resetEffectValues('blur')).toEqual({ blurRadius: 8, strokeWidth: 40 });
    expect(resetEffectValues('pixelate')).toEqual({ pixelSize: 10, strokeWidth: 40 });
    expect(resetEffectValues('redact')).toEqual({ redactColor: '#000000', strokeWidth: 40 });
  });
});
