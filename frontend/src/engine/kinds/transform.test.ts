import { describe, expect, it } from 'vitest';
import { arrowAt, penAt } from '../model/testing';
import type { Drawable, EffectRegion, LineStroke } from '../model';
import { testStore } from '../store/testing';
import { getDrawableBounds, hitItem } from './dispatch';
import { placed } from './transform';

const pts = (xs: [number, number][]) => xs.map(([x, y]) => ({ x, y, pressure: 1, timestamp: 0 }));
const line = (over: Partial<LineStroke>): LineStroke => ({
  id: 'l',
  zIndex: 1,
  type: 'line',
  startX: 0,
  startY: 0,
  endX: 10,
  endY: 0,
  style: 'solid',
  width: 2,
  color: '#000000',
  opacity: 100,
  ...over,
});
const region = (over: Partial<EffectRegion>): EffectRegion => ({
  id: 'e',
  zIndex: 1,
  type: 'effect',
  effectType: 'blur',
  points: pts([
    [0, 0],
    [10, 0],
  ]),
  strokeWidth: 10,
  opacity: 100,
  blurRadius: 8,
  pixelSize: 8,
  redactColor: '#000000',
  ...over,
});

describe('transform fields of path-like records', () => {
  it.each<[string, Drawable, (d: Drawable) => unknown, unknown]>([
    [
      'a pen stroke moved and scaled, keeping its own turn',
      penAt('p', 1, {
        points: pts([
          [10, 10],
          [20, 30],
        ]),
        width: 4,
        x: 100,
        y: 50,
        scaleX: 2,
        scaleY: 3,
        rotation: 30,
      }),
      (d) => {
        const p = d as ReturnType<typeof penAt>;
        return [p.points.map((q) => [q.x, q.y]), p.width, p.rotation, p.x, p.scaleX];
      },
      [
        [
          [120, 80],
          [140, 140],
        ],
        10,
        30,
        undefined,
        undefined,
      ],
    ],
    [
      'a line turned a quarter about its origin and moved',
      line({ x: 5, y: 5, rotation: 90 }),
      (d) => {
        const l = d as LineStroke;
        return [l.startX, l.startY, Math.round(l.endX * 1e9) / 1e9, l.endY, l.rotation];
      },
      [5, 5, 5, 15, undefined],
    ],
    [
      'an arrow scaled keeps its connections and scales its width',
      arrowAt('a', 1, { sourceShapeId: 's', scaleX: 2, scaleY: 2 }),
      (d) => {
        const a = d as ReturnType<typeof arrowAt>;
        return [a.endX, a.width, a.sourceShapeId];
      },
      [200, 6, 's'],
    ],
    [
      'an effect region moved',
      region({ x: -3, y: 4 }),
      (d) => (d as EffectRegion).points.map((q) => [q.x, q.y]),
      [
        [-3, 4],
        [7, 4],
      ],
    ],
  ])('%s', (_name, item, read, expected) => {
    expect(read(placed(item))).toEqual(expected);
  });

  it('a record without a transform is the same record', () => {
    const p = penAt('p', 1);
    expect(placed(p)).toBe(p);
  });

  it('boxes and hits follow the moved place, not the stored points', () => {
    const moved = penAt('p', 1, {
      points: pts([
        [0, 0],
        [10, 0],
      ]),
      width: 2,
      x: 200,
      y: 100,
    });
    const box = getDrawableBounds(moved)!;
    expect([box.x, box.y]).toEqual([199, 99]);
    expect(hitItem(205, 100, moved, 2, true, 'editor')).toBe('pen');
    expect(hitItem(5, 0, moved, 2, true, 'editor')).toBeNull();
  });

  it('a loaded record is stored with its transform folded into its points', () => {
    const store = testStore('editor');
    store.loadWhiteboardData({ lineStrokes: [line({ x: 10, y: 20, scaleX: 2 })] });
    const [l] = store.getState().lineStrokes;
    expect([l.startX, l.startY, l.endX, l.endY, l.x, l.scaleX]).toEqual([10, 20, 30, 20, undefined, undefined]);
  });
});
