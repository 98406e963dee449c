import { describe, expect, it } from 'vitest';
import { isLightColor } from '../../theme/palette';
import { formatSwatchColor, parseSwatchColor, swatchPalette } from './palette';

describe('swatch colour texts', () => {
  it.each([
    ['#359e92', { color: '#359E92', opacity: 100 }],
    ['#359E9280', { color: '#359E92', opacity: 50 }],
    ['#FF000000', { color: '#FF0000', opacity: 0 }],
    ['red', { color: '#000000', opacity: 100 }],
    ['#12345', { color: '#000000', opacity: 100 }],
    ['', { color: '#000000', opacity: 100 }],
    [null, { color: '#000000', opacity: 100 }],
  ])('opening with %s starts at %o', (text, expected) => {
    expect(parseSwatchColor(text)).toEqual(expected);
  });

  it.each([
    ['#359E92', 100, '#359E92'],
    ['#359e92', 50, '#359E9280'],
    ['#359E92', 0, '#359E9200'],
    ['#359E92', 99, '#359E92FC'],
  ])('%s at %i%% reports %s', (color, opacity, expected) => {
    expect(formatSwatchColor(color, opacity)).toBe(expected);
  });

  it.each([
    ['#FFFFFF', true],
    ['#FCF281', true],
    ['#9EDCFA', true],
    ['#359E92', false],
    ['#1F1F20', false],
  ])('%s is light: %s', (color, light) => {
    expect(isLightColor(color)).toBe(light);
  });

  it('has nine rows of five with exactly one no-colour cell', () => {
    expect(swatchPalette.map((row) => row.length)).toEqual(Array(9).fill(5));
    expect(swatchPalette.flat().filter((c) => c.color === null)).toHaveLength(1);
  });
});
