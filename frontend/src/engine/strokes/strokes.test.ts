import { describe, expect, it } from 'vitest';
import { defaultHighlighterDefaults, defaultPenDefaults, type StrokePoint } from '../model';
import { testStore } from '../store/testing';
import { extendStroke, finishPenStroke, startStroke, thicknessRange } from './capture';
import { smoothStrokePoints } from './smoothing';

const p = (x: number, y: number, timestamp = 0): StrokePoint => ({ x, y, pressure: 0.5, timestamp });
const xy = (points: readonly StrokePoint[]) => points.map((q) => [+q.x.toFixed(3), +q.y.toFixed(3)]);

describe('smoothing a captured stroke', () => {
  it.each([
    [
      'a straight run',
      [p(0, 0), p(10, 0), p(20, 0)],
      [
        [0, 0],
        [10, 0],
        [20, 0],
      ],
    ],
    [
      'a bend of 30 degrees',
      [p(0, 0), p(10, 0), p(10 + 10 * Math.cos(Math.PI / 6), 10 * Math.sin(Math.PI / 6))],
      [
        [0, 0],
        [10, 0],
        [18.66, 5],
      ],
    ],
    [
      'two points',
      [p(0, 0), p(10, 10)],
      [
        [0, 0],
        [10, 10],
      ],
    ],
  ])('%s comes out unchanged', (_, points, expected) => {
    expect(xy(smoothStrokePoints(points))).toEqual(expected);
  });

  it.each([
    // One pass: (0.25·0 + 0.5·10 + 0.25·10, 0.25·0 + 0.5·0 + 0.25·10) = (7.5, 2.5).
    [
      'a right angle',
      [p(0, 0), p(10, 0), p(10, 10)],
      1,
      [
        [0, 0],
        [7.5, 2.5],
        [10, 10],
      ],
    ],
    // After one pass the corner turns by 53 degrees only, so the second pass keeps it.
    [
      'a right angle, two passes',
      [p(0, 0), p(10, 0), p(10, 10)],
      2,
      [
        [0, 0],
        [7.5, 2.5],
        [10, 10],
      ],
    ],
    [
      'a doubling back',
      [p(0, 0), p(10, 0), p(0, 0.001)],
      1,
      [
        [0, 0],
        [5, 0],
        [0, 0.001],
      ],
    ],
    [
      'a point on a tiny segment',
      [p(0, 0), p(0.0005, 0), p(10, 0)],
      1,
      [
        [0, 0],
        [2.5, 0],
        [10, 0],
      ],
    ],
  ])('%s is replaced by the weighted average', (_, points, passes, expected) => {
    expect(xy(smoothStrokePoints(points, passes))).toEqual(expected);
  });

  it('averages pressure and time with the coordinates', () => {
    const [, mid] = smoothStrokePoints([p(0, 0, 0), { x: 10, y: 0, pressure: 1, timestamp: 100 }, p(10, 10, 200)], 1);
    expect(mid.pressure).toBeCloseTo(0.75);
    expect(mid.timestamp).toBe(100);
  });
});

describe('capturing a stroke', () => {
  it.each([
    ['pen', 0.2, 2, 3],
    ['highlighter', 0.2, 3, 2],
  ] as const)('%s: moves of %f units keep a point once the step is reached', (tool, step, first, count) => {
    let c = startStroke(tool, 0, 0, null, 0);
    c = extendStroke(c, step, 0, false, null, 1);
    expect(c.points).toHaveLength(1);
    for (let i = 2; i <= 5; i++) c = extendStroke(c, step * i, 0, false, null, i);
    expect(c.points[1].x).toBeCloseTo(step * first);
    expect(c.points).toHaveLength(count);
  });

  it('keeps to the axis of the larger offset while Shift is held, and chooses again after a release', () => {
    let c = startStroke('pen', 10, 10, null, 0);
    c = extendStroke(c, 30, 15, true, null, 1);
    expect([c.snapAxis, c.points[1].x, c.points[1].y]).toEqual(['horizontal', 30, 10]);
    c = extendStroke(c, 31, 60, true, null, 2);
    expect([c.snapAxis, c.points[2].y]).toEqual(['horizontal', 10]);
    c = extendStroke(c, 32, 60, false, null, 3);
    expect(c.snapAxis).toBeNull();
    c = extendStroke(c, 12, 90, true, null, 4);
    expect([c.snapAxis, c.points[c.points.length - 1].x]).toEqual(['vertical', 10]);
  });

  it('clamps points to a bounded surface so a stroke runs along its edge', () => {
    let c = startStroke('pen', -5, 20, { width: 100, height: 50 }, 0);
    c = extendStroke(c, 40, 80, false, { width: 100, height: 50 }, 1);
    expect(xy(c.points)).toEqual([
      [0, 20],
      [40, 50],
    ]);
  });

  it('a click without movement gives a one-point pen stroke of the pen width', () => {
    const values = finishPenStroke(startStroke('pen', 5, 5, null, 0), defaultPenDefaults);
    expect(values.points).toHaveLength(1);
    expect(values.width).toBe(defaultPenDefaults.width);
  });

  it('the whiteboard store keeps a brush-wide pen at 16; the editor keeps 26', () => {
    const values = { ...finishPenStroke(startStroke('pen', 0, 0, null, 0), defaultPenDefaults), width: 26 };
    const whiteboard = testStore('whiteboard');
    whiteboard.addPenStroke(values);
    const editor = testStore('editor');
    editor.addPenStroke(values);
    expect([whiteboard.getState().penStrokes[0].width, editor.getState().penStrokes[0].width]).toEqual([16, 26]);
  });

  it.each([
    ['pen', 4, [1, 16]],
    ['pen', 26, [17, 50]],
    ['highlighter', defaultHighlighterDefaults.width, [8, 40]],
  ] as const)('%s at width %i offers thicknesses %o', (tool, width, range) => {
    expect(thicknessRange(tool, width)).toEqual(range);
  });
});
