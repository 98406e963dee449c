import { describe, expect, it } from 'vitest';
import { STROKE_SWATCHES, strokeBarAnchor, subPanelSide } from './popoverLayout';

const win = { width: 1000, height: 800 };
const r = (x: number, y: number, width: number, height: number) => ({ x, y, width, height });

describe('the stroke options bar', () => {
  it.each([
    [
      'overlapping anchor and area to avoid: the box of both',
      r(100, 100, 50, 50),
      r(120, 130, 200, 40),
      null,
      r(100, 100, 220, 70),
    ],
    ['apart: the anchor', r(100, 100, 50, 50), r(400, 400, 10, 10), null, r(100, 100, 50, 50)],
    ['no anchor: the tool button', null, null, r(10, 700, 28, 28), r(10, 700, 28, 28)],
    ['nothing: 130 above the middle of the bottom', null, null, null, r(500, 670, 0, 0)],
  ])('%s', (_, anchor, avoid, button, expected) => {
    expect(strokeBarAnchor(anchor, avoid, button, win)).toEqual(expected);
  });

  it.each([
    ['color', 400, 100, 'above'],
    ['color', 300, 400, 'below'],
    ['color', 200, 100, 'above'],
    ['color', 100, 200, 'below'],
    ['thickness', 84, 0, 'above'],
    ['thickness', 83, 84, 'below'],
  ] as const)('a %s panel with %i above and %i below opens %s', (panel, above, below, side) => {
    expect(subPanelSide(panel, above, below)).toBe(side);
  });

  it('offers 5 rows of 9 swatches, the pale row bordered', () => {
    expect(STROKE_SWATCHES.map((row) => row.length)).toEqual([9, 9, 9, 9, 9]);
    expect(STROKE_SWATCHES[1].every((s) => s.border)).toBe(true);
  });
});
