import { describe, expect, it } from 'vitest';
import { computeExpiry, parseExpiryAmount } from './expiry';

describe('expiry', () => {
  it.each([
    { from: new Date(2027, 0, 31, 10, 30), value: 1, unit: 'months' as const, expect: new Date(2027, 2, 3, 10, 30) },
    { from: new Date(2027, 0, 31, 10, 30), value: 1, unit: 'days' as const, expect: new Date(2027, 1, 1, 10, 30) },
    { from: new Date(2027, 11, 15, 10, 30), value: 2, unit: 'months' as const, expect: new Date(2028, 1, 15, 10, 30) },
    { from: new Date(2027, 0, 31, 23, 0), value: 3, unit: 'hours' as const, expect: new Date(2027, 1, 1, 2, 0) },
  ])('$value $unit from $from lands on local calendar arithmetic', ({ from, value, unit, expect: at }) => {
    expect(computeExpiry(value, unit, from)).toBe(at.toISOString());
  });

  it.each([
    ['', 1],
    ['5', 5],
    ['0', 1],
    ['-3', 1],
    ['abc', 1],
    ['2.7', 2],
  ])('amount text %j counts as %i', (text, value) => {
    expect(parseExpiryAmount(text)).toBe(value);
  });
});
