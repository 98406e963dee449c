import { describe, expect, it } from 'vitest';
import { commitTyped, fractionOf, stepBy, typedCharacters, valueAtFraction } from './numeric';

const SIZE = { min: 8, max: 72 };
const ROTATION = { min: -180, max: 180 };

describe('numeric controls', () => {
  it.each([
    [0, SIZE, 8],
    [1, SIZE, 72],
    [0.5, SIZE, 40],
    [-3, SIZE, 8],
    [7, SIZE, 72],
    [Number.NaN, SIZE, 8],
    [0.5, ROTATION, 0],
    [0.251, ROTATION, -90],
  ])('a press at %d of the track sets %o to %d', (f, r, v) => expect(valueAtFraction(f, r)).toBe(v));

  it('fills the track by the value, clamped', () => {
    expect(fractionOf(40, SIZE)).toBe(0.5);
    expect(fractionOf(500, SIZE)).toBe(1);
    expect(fractionOf(5, { min: 5, max: 5 })).toBe(0);
  });

  it('steps by one inside the range', () => {
    expect(stepBy(72, 1, SIZE)).toBe(72);
    expect(stepBy(8, -1, SIZE)).toBe(8);
    expect(stepBy(-180, 1, ROTATION)).toBe(-179);
  });

  it.each([
    ['50', 24, 50],
    [' 9000 ', 24, 72],
    ['-5', 24, 8],
    ['1.5.2', 24, 24],
    ['', 24, 24],
    ['-', 24, 24],
  ])('typed %j over %d commits %d', (text, current, value) => expect(commitTyped(text, current, SIZE)).toBe(value));

  it('lets only digits, minus and point through while typing', () => {
    expect(typedCharacters('-1a2.b3px')).toBe('-12.3');
  });
});
