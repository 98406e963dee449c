import { describe, expect, it } from 'vitest';
import { constrainToAspectRatio, lassoSelection, pickedRegion, type Point } from './geometry';

describe('constrainToAspectRatio', () => {
  it.each<[string, Point, Point]>([
    ['16:9', { x: 320, y: 10 }, { x: 320, y: 180 }],
    ['16:9', { x: -320, y: 10 }, { x: -320, y: 180 }],
    ['16:9', { x: -320, y: -10 }, { x: -320, y: -180 }],
    ['16:9', { x: 10, y: 90 }, { x: 160, y: 90 }],
    ['1:1', { x: 50, y: 0 }, { x: 50, y: 50 }],
    ['custom', { x: 320, y: 10 }, { x: 320, y: 10 }],
    ['', { x: 320, y: 10 }, { x: 320, y: 10 }],
    ['16:0', { x: 320, y: 10 }, { x: 320, y: 10 }],
    ['wide', { x: 320, y: 10 }, { x: 320, y: 10 }],
  ])('%s drags to %j and ends at %j', (ratio, end, want) => {
    expect(constrainToAspectRatio({ x: 0, y: 0 }, end, ratio)).toEqual(want);
  });
});

describe('lasso selection', () => {
  const ring = (n: number, h = 40): Point[] =>
    Array.from({ length: n }, (_, i) => ({
      x: 100 + 40 * Math.cos((i / n) * 2 * Math.PI),
      y: 120 + (h / 2) * Math.sin((i / n) * 2 * Math.PI),
    }));

  it('is sent relative to its box origin, rounded', () => {
    const pts = [
      [100.4, 100],
      [150, 100],
      [200, 150],
      [150, 200],
      [100, 150],
      [105, 130],
      [120, 110],
      [130, 105],
      [140, 102.4],
      [110, 120],
    ].map(([x, y]) => ({ x, y }));
    const sel = lassoSelection(pts)!;
    expect(sel.box).toEqual({ x: 100, y: 100, width: 100, height: 100 });
    expect(sel.path[0]).toEqual({ x: 0, y: 0 });
    expect(sel.path.at(-1)).toEqual({ x: 10, y: 20 });
  });

  it.each([
    ['nine points', ring(9), false],
    ['ten points', ring(10), true],
    ['a box 9 px high', ring(12, 9), false],
    ['a box 10 px high', ring(12, 10.2), true],
  ])('%s: completes %s', (_, pts, completes) => {
    expect(lassoSelection(pts) !== null).toBe(completes);
  });
});

describe('the region offered to a recorder tool bar', () => {
  it.each([
    [{ startX: 0, startY: 0, endX: 63, endY: 200 }, null],
    [
      { startX: 64, startY: 64, endX: 0, endY: 0 },
      { x: 0, y: 0, width: 64, height: 64 },
    ],
    [
      { startX: 10.4, startY: 10.6, endX: 110.4, endY: 90.6 },
      { x: 10, y: 11, width: 100, height: 80 },
    ],
    [null, null],
  ])('%j reports %j', (drag, want) => {
    expect(pickedRegion(drag)).toEqual(want);
  });
});
