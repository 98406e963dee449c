import { describe, expect, it } from 'vitest';
import { growSpotlight, keepsSpotlight, startSpotlight } from './spotlights';

describe('drawing a spotlight', () => {
  const start = startSpotlight('spotlight-1-1', 50, 50, { shape: 'circle', dimOpacity: 60 });

  it('grows to the rectangle between press and pointer, either way', () => {
    expect(growSpotlight(start, { x: 50, y: 50 }, { x: 10, y: 90 })).toMatchObject({
      x: 10,
      y: 50,
      width: 40,
      height: 40,
      shape: 'circle',
      dimOpacity: 60,
    });
  });

  it.each([
    [11, 40, false],
    [12, 12, true],
    [40, 11.9, false],
  ])('a %f x %f spotlight is kept: %s', (w, h, kept) => {
    expect(keepsSpotlight({ ...start, width: w, height: h })).toBe(kept);
  });
});
