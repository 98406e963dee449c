import { describe, expect, it } from 'vitest';
import {
  clampRect,
  constrainToAspectRatio,
  lassoSelection,
  MAX_LASSO_POINTS,
  pickedRegion,
  type Point,
  type Rect,
} from './geometry';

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

describe('what is sent to the back end stays on the frozen screen', () => {
  const screen = { width: 1920, height: 1080 };

  it.each<[string, Rect, Rect]>([
    ['inside', { x: 10, y: 20, width: 100, height: 50 }, { x: 10, y: 20, width: 100, height: 50 }],
    ['left of and above the origin', { x: -40, y: -5, width: 100, height: 50 }, { x: 0, y: 0, width: 60, height: 45 }],
    ['past the far edges', { x: 1900, y: 1000, width: 100, height: 100 }, { x: 1900, y: 1000, width: 20, height: 80 }],
    ['wholly outside', { x: -300, y: 10, width: 100, height: 50 }, { x: 0, y: 10, width: 0, height: 50 }],
  ])('a rectangle %s', (_, rect, want) => {
    expect(clampRect(rect, screen)).toEqual(want);
  });

  it('a lasso is cut to the screen and thinned to the back end limit, in order, ends kept', () => {
    const n = 3 * MAX_LASSO_POINTS;
    const pts: Point[] = Array.from({ length: n }, (_, i) => ({
      x: -50 + 500 * Math.cos((2 * Math.PI * i) / n),
      y: 400 + 300 * Math.sin((2 * Math.PI * i) / n),
    }));
    const sel = lassoSelection(pts, screen)!;
    expect(sel.path.length).toBeLessThanOrEqual(MAX_LASSO_POINTS);
    expect(sel.path.length).toBeGreaterThan(MAX_LASSO_POINTS - 2);
    expect(sel.box.x).toBe(0);
    const absolute = sel.path.map((p) => ({ x: p.x + sel.box.x, y: p.y + sel.box.y }));
    expect(absolute.every((p) => p.x >= 0 && p.y >= 0)).toBe(true);
    expect(absolute[0]).toEqual({ x: 450, y: 400 });
    expect(absolute.at(-1)).toEqual({ x: Math.round(pts[n - 1].x), y: Math.round(pts[n - 1].y) });
  });

  // The pointer pressed at the first corner and moved through the others, heard only a few times
  // an edge as on a busy machine; the release closes the path.
  const stroke = (corners: Point[], heard = 6): Point[] => [
    corners[0],
    ...corners.slice(1).flatMap((q, k) => {
      const p = corners[k];
      return Array.from({ length: heard }, (_, i) => ({
        x: p.x + ((q.x - p.x) * (i + 1)) / heard,
        y: p.y + ((q.y - p.y) * (i + 1)) / heard,
      }));
    }),
  ];
  const inside = (path: readonly Point[], x: number, y: number) => {
    let odd = false;
    path.forEach((q, k) => {
      const p = path[k === 0 ? path.length - 1 : k - 1];
      if (q.y > y !== p.y > y && x < ((y - q.y) * (p.x - q.x)) / (p.y - q.y) + q.x) odd = !odd;
    });
    return odd;
  };
  const nearEdge = (corners: Point[], x: number, y: number) =>
    corners.some((p, k) => {
      const q = corners[(k + 1) % corners.length];
      const [dx, dy] = [q.x - p.x, q.y - p.y];
      const t = Math.max(0, Math.min(1, ((x - p.x) * dx + (y - p.y) * dy) / (dx * dx + dy * dy)));
      return Math.hypot(x - p.x - t * dx, y - p.y - t * dy) < 1.5;
    }) || Math.min(x, y, screen.width - x, screen.height - y) < 1.5;

  it.each<[string, [number, number][]]>([
    [
      'the left edge',
      [
        [200, 300],
        [-300, 500],
        [200, 700],
      ],
    ],
    [
      'the top edge',
      [
        [300, 200],
        [500, -300],
        [700, 200],
      ],
    ],
    [
      'the right edge',
      [
        [1720, 300],
        [2220, 500],
        [1720, 700],
      ],
    ],
    [
      'the bottom edge',
      [
        [300, 880],
        [500, 1380],
        [700, 880],
      ],
    ],
    [
      'the corner',
      [
        [400, 100],
        [-250, -200],
        [100, 400],
      ],
    ],
  ])('a lasso over %s keeps every pixel it encloses on the screen, and none beyond', (_, at) => {
    const corners = at.map(([x, y]) => ({ x, y }));
    const sel = lassoSelection(stroke(corners), screen)!;
    const sent = sel.path.map((p) => ({ x: p.x + sel.box.x, y: p.y + sel.box.y }));
    const wrong: string[] = [];
    for (let y = 0.5; y < screen.height; y += 2)
      for (let x = 0.5; x < screen.width; x += 2) {
        if (nearEdge(corners, x, y)) continue;
        if (inside(sent, x, y) !== inside(corners, x, y)) wrong.push(`${x},${y}`);
      }
    expect(wrong.slice(0, 5)).toEqual([]);
  });

  it('a lasso wholly off the screen is no selection', () => {
    expect(
      lassoSelection(
        stroke([
          { x: -300, y: 100 },
          { x: -100, y: 300 },
          { x: -300, y: 500 },
        ]),
        screen,
      ),
    ).toBeNull();
  });

  it('the region offered to a recorder is clamped too', () => {
    expect(pickedRegion({ startX: -100, startY: 50, endX: 300, endY: 250 }, screen)).toEqual({
      x: 0,
      y: 50,
      width: 300,
      height: 200,
    });
  });
});
