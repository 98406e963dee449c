import { describe, expect, it } from 'vitest';
import { arrowRoute } from '../geometry/arrowGeometry';
import { arrowAt, penAt } from '../model/testing';
import type { LineStroke, StrokePoint } from '../model';
import { arrow as arrowValues, box, line, testStore } from '../store/testing';
import { arrowTouchesCircle, cutPenStroke, eraseArrowPartially } from '../geometry/cut';
import { EraseGesture } from './gesture';
import { circleCrossings, splitPolylineByCircle, splitSegmentByCircle } from '../geometry/circleCut';

const p = (x: number, y: number): StrokePoint => ({ x, y, pressure: 0.5, timestamp: x });
const round = (v: number) => Math.round(v * 1000) / 1000;

describe('eraser geometry', () => {
  it.each([
    ['through the middle', { x: 0, y: 0 }, { x: 10, y: 0 }, { x: 5, y: 0 }, 2, [0.3, 0.7]],
    ['from inside', { x: 5, y: 0 }, { x: 10, y: 0 }, { x: 5, y: 0 }, 2, [0.4]],
    ['missing', { x: 0, y: 5 }, { x: 10, y: 5 }, { x: 5, y: 0 }, 2, []],
    ['a tangent', { x: 0, y: 2 }, { x: 10, y: 2 }, { x: 5, y: 0 }, 2, [0.5]],
    ['a point-long segment', { x: 1, y: 0 }, { x: 1, y: 0 }, { x: 0, y: 0 }, 2, []],
  ])('a segment %s crosses at %o', (_, a, b, c, r, ts) => {
    expect(circleCrossings(a, b, c, r).map(round)).toEqual(ts);
  });

  it('cuts a stroke in its middle into two runs ending on the circle', () => {
    const runs = splitPolylineByCircle([p(0, 0), p(10, 0), p(20, 0)], { x: 10, y: 0 }, 3);
    expect(runs.map((run) => run.map((q) => [round(q.x), round(q.y)]))).toEqual([
      [
        [0, 0],
        [7, 0],
      ],
      [
        [13, 0],
        [20, 0],
      ],
    ]);
    expect(runs[0][1].timestamp).toBeCloseTo(7);
  });

  it('cuts a long segment the eraser lies across, though neither of its ends is inside', () => {
    const runs = splitPolylineByCircle([p(0, 0), p(20, 0)], { x: 10, y: 0 }, 3);
    expect(runs.map((run) => run.map((q) => round(q.x)))).toEqual([
      [0, 7],
      [13, 20],
    ]);
  });

  it('drops a run left with a single point', () => {
    expect(splitPolylineByCircle([p(0, 0), p(4, 0)], { x: 4, y: 0 }, 5)).toEqual([]);
  });

  it('drops line pieces of one unit or less', () => {
    expect(
      splitSegmentByCircle({ x: 0, y: 0 }, { x: 20, y: 0 }, { x: 4, y: 0 }, 3).map(([a, b]) => [a.x, b.x]),
    ).toEqual([[7, 20]]);
    expect(
      splitSegmentByCircle({ x: 0, y: 0 }, { x: 20, y: 0 }, { x: 4, y: 0 }, 2.5).map(([a, b]) => [a.x, b.x]),
    ).toEqual([
      [0, 1.5],
      [6.5, 20],
    ]);
  });
});

describe('cutting items', () => {
  it('a stroke cut in its middle becomes _split_0 and _split_1 with its colour and width', () => {
    const stroke = penAt('s', 1, { points: [p(0, 0), p(10, 0), p(20, 0)], color: '#FF0000', width: 7 });
    const pieces = cutPenStroke(stroke, { x: 10, y: 0 }, 3)!;
    expect(pieces.map((x) => [x.id, x.color, x.width])).toEqual([
      ['s_split_0', '#FF0000', 7],
      ['s_split_1', '#FF0000', 7],
    ]);
  });

  it('a turned stroke is cut where it is drawn, and its pieces stay where they were drawn', () => {
    // Drawn turned by 90 degrees about (10, 0), the stroke runs from (10, -10) to (10, 10).
    const stroke = penAt('s', 1, { points: [p(0, 0), p(20, 0)], rotation: 90 });
    expect(cutPenStroke(stroke, { x: 5, y: 0 }, 2)).toBeNull();
    const pieces = cutPenStroke(stroke, { x: 10, y: 5 }, 2)!;
    expect(pieces.map((x) => [x.rotation, x.points.map((q) => [round(q.x), round(q.y)])])).toEqual([
      [
        0,
        [
          [10, -10],
          [10, 3],
        ],
      ],
      [
        0,
        [
          [10, 7],
          [10, 10],
        ],
      ],
    ]);
  });

  it.each([
    ['the middle', { x: 50, y: 0 }, ['line a_split_0 0..45'], 'a_split_1 55..100 kept head, attachments: target'],
    ['the end', { x: 98, y: 0 }, ['line a_split_0 0..93'], null],
    ['all of it', { x: 50, y: 0 }, [], null],
  ] as const)('erasing %s of an arrow', (what, c, lines, kept) => {
    const arrow = arrowAt('a', 4, {
      startX: 0,
      startY: 0,
      endX: 100,
      endY: 0,
      sourceShapeId: 's1',
      sourcePort: 'e',
      targetShapeId: 's2',
      targetPort: 'w',
      headType: 'standard',
    });
    const r = what === 'all of it' ? 80 : 5;
    const cut = eraseArrowPartially(arrow, c, r);
    expect(cut.lines.map((l: LineStroke) => `line ${l.id} ${round(l.startX)}..${round(l.endX)}`)).toEqual(lines);
    expect(cut.lines.every((l) => l.zIndex === 4 && !('headType' in l))).toBe(true);
    const a = cut.arrow;
    const attachments = a ? [a.sourceShapeId && 'source', a.targetShapeId && 'target'].filter(Boolean).join(',') : '';
    expect(a ? `${a.id} ${round(a.startX)}..${round(a.endX)} kept head, attachments: ${attachments}` : null).toBe(kept);
  });

  it('an elbow arrow is cut along its bends, not along the straight line between its ends', () => {
    const elbow = arrowAt('e', 1, {
      startX: 0,
      startY: 0,
      endX: 200,
      endY: 100,
      routeType: 'elbow',
      sourcePort: 'e',
      targetPort: 'w',
    });
    const route = arrowRoute(elbow);
    expect(route.length).toBeGreaterThan(2);
    // The straight line from (0, 0) to (200, 100) passes (50, 25); the drawn route does not come near it.
    expect(arrowTouchesCircle(elbow, { x: 50, y: 25 }, 3)).toBe(false);
    const offRoute = eraseArrowPartially(elbow, { x: 50, y: 25 }, 3);
    const mid = route[1];
    const onRoute = eraseArrowPartially(elbow, { x: (route[0].x + mid.x) / 2, y: (route[0].y + mid.y) / 2 }, 3);
    expect(offRoute.lines.length + (offRoute.arrow ? 1 : 0)).toBe(route.length - 1);
    expect(onRoute.lines[0].endX).toBeLessThan(mid.x);
    expect(onRoute.arrow?.routeType).toBeUndefined();
  });
});

describe('erase gestures', () => {
  it('full mode deletes the item under the pointer once, and leaves effects alone', () => {
    const store = testStore('whiteboard');
    const lineId = store.addLineStroke({ ...line(), startY: 400, endY: 400 });
    store.addShape(box(0, 0));
    store.selectLineStroke(lineId);
    store.addEffectRegion({
      type: 'effect',
      effectType: 'blur',
      points: [p(300, 300)],
      strokeWidth: 30,
      opacity: 100,
      blurRadius: 10,
      pixelSize: 10,
      redactColor: '#000000',
    });
    const gesture = new EraseGesture(store);
    const ctx = { mode: 'full' as const, eraserSize: 20, viewScale: 1, surface: 'whiteboard' as const };
    gesture.press(50, 25, ctx);
    expect(store.getState().selectedLineStrokeId).toBeNull();
    gesture.move(300, 300, ctx);
    expect(store.getState().shapes).toHaveLength(0);
    expect(store.getState().effectRegions).toHaveLength(1);
  });

  it('partial mode cuts pieces made earlier in the gesture again, but never an item twice', () => {
    const store = testStore('whiteboard');
    store.addPenStroke({
      type: 'pen',
      points: [p(0, 0), p(50, 0), p(100, 0)],
      color: '#000000',
      width: 4,
      opacity: 100,
      smoothing: 50,
      rotation: 0,
    });
    const ctx = { mode: 'partial' as const, eraserSize: 5, viewScale: 1, surface: 'whiteboard' as const };
    const gesture = new EraseGesture(store);
    gesture.press(50, 0, ctx);
    const first = store.getState().penStrokes.map((s) => s.id);
    gesture.move(20, 0, ctx);
    const ids = store.getState().penStrokes.map((s) => s.id);
    expect(first.map((id) => id.replace(/^drawable_\d+_\d+/, 'X'))).toEqual(['X_split_0', 'X_split_1']);
    expect(ids.map((id) => id.replace(/^drawable_\d+_\d+/, 'X'))).toEqual([
      'X_split_0_split_0',
      'X_split_0_split_1',
      'X_split_1',
    ]);
  });

  it('at zoom 2 an eraser of 20 screen pixels reaches 10 item units', () => {
    const store = testStore('whiteboard');
    store.addLineStroke({ ...line(), startX: 0, startY: 0, endX: 100, endY: 0 });
    const gesture = new EraseGesture(store);
    gesture.press(50, 9, { mode: 'partial', eraserSize: 20, viewScale: 2, surface: 'whiteboard' });
    expect(store.getState().lineStrokes.length).toBe(2);
    const missed = testStore('whiteboard');
    missed.addLineStroke({ ...line(), startX: 0, startY: 0, endX: 100, endY: 0 });
    new EraseGesture(missed).press(50, 11, { mode: 'partial', eraserSize: 20, viewScale: 2, surface: 'whiteboard' });
    expect(missed.getState().lineStrokes.length).toBe(1);
  });

  it('cutting an attached arrow is one undo step', () => {
    const store = testStore('whiteboard');
    store.addArrowStroke(arrowValues({ startX: 0, endX: 100 }));
    new EraseGesture(store).press(50, 0, { mode: 'partial', eraserSize: 5, viewScale: 1, surface: 'whiteboard' });
    expect([store.getState().lineStrokes.length, store.getState().arrowStrokes.length]).toEqual([1, 1]);
    store.undo();
    expect([store.getState().lineStrokes.length, store.getState().arrowStrokes.length]).toEqual([0, 1]);
  });
});
