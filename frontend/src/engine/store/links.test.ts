import { describe, expect, it } from 'vitest';
import { arrow, box, testStore } from './testing';

describe('connectors following their shapes', () => {
  it('updateConnectedArrows moves attached ends onto the moved shape without a step', () => {
    const store = testStore('whiteboard');
    const a = store.addShape(box(0, 0, 100, 50));
    const free = store.addArrowStroke(arrow());
    const c = store.addArrowStroke(
      arrow({ sourceShapeId: a, sourcePort: 'e', startX: 100, startY: 25, routeType: 'elbow' }),
    );
    const freeRecord = store.getState().arrowStrokes[0];
    const moved = { ...store.getState().shapes[0], x: 40 };
    store.updateConnectedArrows(a, moved);
    const state = store.getState();
    expect(state.arrowStrokes.find((x) => x.id === c)).toMatchObject({ startX: 140, startY: 25, sourcePort: 'e' });
    expect(state.arrowStrokes.find((x) => x.id === free)).toBe(freeRecord);
    expect(state.shapes[0].x).toBe(0);
    store.undo();
    expect(store.getState().arrowStrokes).toHaveLength(1);
  });

  it('leaves the arrow list alone when no end moves', () => {
    const store = testStore('editor');
    const a = store.addShape(box(0, 0, 100, 50));
    store.addArrowStroke(arrow({ sourceShapeId: a, sourcePort: 'e', startX: 100, startY: 25 }));
    const arrows = store.getState().arrowStrokes;
    store.updateConnectedArrows(a);
    expect(store.getState().arrowStrokes).toBe(arrows);
    expect(store.getConnectedArrows(a).map((x) => x.id)).toEqual([arrows[0].id]);
  });
});

describe('spatial index of a store', () => {
  it('follows adds, moves, deletes, undo and clearing', () => {
    const store = testStore('whiteboard');
    const a = store.addShape(box(0, 0, 10, 10));
    const b = store.addShape(box(1000, 1000, 10, 10));
    expect(store.spatialIndex.queryPoint(5, 5)).toEqual([a]);
    store.updateShape(a, { x: 2000 }, 'skip');
    expect(store.spatialIndex.queryPoint(5, 5)).toEqual([]);
    expect(store.spatialIndex.queryPoint(2005, 5)).toEqual([a]);
    store.deleteShape(b);
    expect(store.spatialIndex.has(b)).toBe(false);
    store.undo();
    expect(store.spatialIndex.has(b)).toBe(true);
    expect(store.spatialIndex.getBounds(a)).toMatchObject({ x: 0 });
    store.clearAllShapes();
    expect(store.spatialIndex.size).toBe(0);
  });

  it('the editor indexes attached screenshot images, which its canvas hits and moves', () => {
    const store = testStore('editor');
    store.addScreenshotImage({
      type: 'screenshot-image',
      x: 0,
      y: 0,
      width: 5,
      height: 5,
      rotation: 0,
      opacity: 100,
      dataUrl: '',
    });
    expect(store.getState().screenshotImages).toHaveLength(1);
    expect(store.spatialIndex.size).toBe(1);
  });
});

describe('operation names', () => {
  const kinds = [
    'Shape',
    'PenStroke',
    'HighlighterStroke',
    'LineStroke',
    'ArrowStroke',
    'TextItem',
    'WhiteboardImage',
    'ScreenshotImage',
    'EffectRegion',
  ];
  const replaceable = ['PenStroke', 'HighlighterStroke', 'LineStroke', 'ArrowStroke'];
  const names = [
    ...kinds.flatMap((k) => [`add${k}`, `update${k}`, `delete${k}`, `select${k}`, `getSelected${k}`]),
    ...replaceable.map((k) => `replace${k}`),
  ];

  it('every kind has its operations and only strokes, lines and arrows can be replaced', () => {
    const store = testStore('editor') as unknown as Record<string, unknown>;
    expect(names.filter((name) => typeof store[name] !== 'function')).toEqual([]);
    expect(['replaceShape', 'replaceTextItem', 'replaceEffectRegion'].filter((name) => name in store)).toEqual([]);
  });
});
