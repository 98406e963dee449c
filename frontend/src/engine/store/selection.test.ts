import { describe, expect, it } from 'vitest';
import { arrow, box, callout, line, pen, testStore } from './testing';
import type { ItemStore } from './createItemStore';

const zOf = (store: ItemStore) => Object.fromEntries(store.getAllDrawables().map((item) => [item.id, item.zIndex]));

describe('layer order of the selection', () => {
  /** Five shapes with zIndex 1..5; the cases select some by position. */
  const fiveShapes = (kind: 'editor' | 'whiteboard' = 'editor') => {
    const store = testStore(kind);
    const ids = [0, 1, 2, 3, 4].map((i) => store.addShape(box(i, i)));
    return { store, ids };
  };

  it.each([
    { op: 'bringSelectedForward', picked: [1, 2], expected: [1, 3.5, 4.5, 4, 5] },
    { op: 'bringSelectedForward', picked: [4], expected: [1, 2, 3, 4, 5] },
    { op: 'sendSelectedBackward', picked: [3, 4], expected: [1, 2, 3, 2.5, 3.5] },
    { op: 'sendSelectedBackward', picked: [0, 3], expected: [1, 2, 3, 4, 5] },
    { op: 'sendSelectedBackward', picked: [0], expected: [1, 2, 3, 4, 5] },
    { op: 'bringSelectedToFront', picked: [0, 2], expected: [6, 2, 7, 4, 5] },
    { op: 'sendSelectedToBack', picked: [2, 4], expected: [1, 2, -1, 4, 0] },
  ] as const)('$op on $picked', ({ op, picked, expected }) => {
    const { store, ids } = fiveShapes();
    store.selectMultiple(picked.map((i) => ids[i]));
    store[op]();
    const z = zOf(store);
    expect(ids.map((id) => z[id])).toEqual(expected);
    // A move records one step exactly when something moved; otherwise undo takes back the last add.
    const changed = expected.some((value, i) => value !== i + 1);
    store.undo();
    if (changed) expect(ids.map((id) => zOf(store)[id])).toEqual([1, 2, 3, 4, 5]);
    else expect(store.getState().shapes).toHaveLength(4);
  });

  it.each(['editor', 'whiteboard'] as const)('%s: an item added after bring-to-front lies on top', (kind) => {
    const { store, ids } = fiveShapes(kind);
    store.selectMultiple([ids[0], ids[1]]);
    store.bringSelectedToFront();
    const added = store.addPenStroke(pen());
    const order = store.getAllDrawables().map((item) => item.id);
    expect(order[order.length - 1]).toBe(added);
  });

  it('moves items of every list together', () => {
    const store = testStore('whiteboard');
    const s = store.addShape(box(0, 0));
    const p = store.addPenStroke(pen());
    const l = store.addLineStroke(line());
    store.selectMultiple([s]);
    store.bringSelectedForward();
    expect(store.getAllDrawables().map((i) => i.id)).toEqual([p, s, l]);
  });
});

describe('deleting', () => {
  const joined = (kind: 'editor' | 'whiteboard') => {
    const store = testStore(kind);
    const a = store.addShape(box(0, 0));
    const b = store.addShape(box(300, 0));
    const c1 = store.addArrowStroke(
      arrow({ sourceShapeId: a, sourcePort: 'e', targetShapeId: b, targetPort: 'w', routeType: 'elbow' }),
    );
    const c2 = store.addArrowStroke(
      arrow({ sourceShapeId: b, sourcePort: 's', targetShapeId: a, targetPort: 'n', routeType: 'elbow' }),
    );
    return { store, a, b, c1, c2 };
  };

  it.each([
    { how: 'deleteShape', remove: (store: ItemStore, id: string) => store.deleteShape(id) },
    {
      how: 'deleteSelected',
      remove: (store: ItemStore, id: string) => {
        store.selectMultiple([id]);
        store.deleteSelected();
      },
    },
  ])('$how frees connector ends attached to the removed shape, in place', ({ remove }) => {
    const { store, b, c1, c2 } = joined('editor');
    const before = store.getState().arrowStrokes;
    remove(store, b);
    const [first, second] = store.getState().arrowStrokes;
    expect(first).toMatchObject({ id: c1, startX: before[0].startX, endX: before[0].endX });
    expect('targetShapeId' in first || 'targetPort' in first).toBe(false);
    expect(first.sourcePort).toBe('e');
    expect(second).toMatchObject({ id: c2, targetPort: 'n' });
    expect('sourceShapeId' in second || 'sourcePort' in second).toBe(false);
    store.undo();
    expect(store.getState().arrowStrokes).toEqual(before);
  });

  it.each(['deleteShape', 'deleteSelected'] as const)('%s renumbers the remaining number callouts from 1', (how) => {
    const store = testStore('whiteboard');
    const ids = [0, 1, 2].map(() => store.addShape(callout()));
    store.resetCalloutNumbering(1);
    if (how === 'deleteShape') store.deleteShape(ids[0]);
    else {
      store.selectMultiple([ids[0]]);
      store.deleteSelected();
    }
    expect(store.getState().shapes.map((s) => s.calloutNumber)).toEqual([1, 2]);
  });

  it('deleteSelected of strokes only leaves callout numbers alone', () => {
    const store = testStore('editor');
    store.addShape(callout());
    store.resetCalloutNumbering(5);
    const p = store.addPenStroke(pen());
    store.selectMultiple([p]);
    store.deleteSelected();
    expect(store.getState().shapes[0].calloutNumber).toBe(5);
  });

  it('resetCalloutNumbering numbers by zIndex and records a step only on change', () => {
    const store = testStore('editor');
    const ids = [0, 1].map(() => store.addShape(callout()));
    store.selectMultiple([ids[0]]);
    store.bringSelectedToFront();
    store.resetCalloutNumbering(5);
    expect(store.getState().shapes.map((s) => s.calloutNumber)).toEqual([6, 5]);
    store.undo();
    store.redo();
    const shapes = store.getState().shapes;
    store.resetCalloutNumbering(5);
    expect(store.getState().shapes).toBe(shapes);
    expect(store.getState().canRedo).toBe(false);
  });

  it('deleteSelected in the editor also removes selected spotlights and zooms', () => {
    const store = testStore('editor');
    const s = store.addShape(box(0, 0));
    store.addSpotlight({ id: 'spotlight-1-1', x: 0, y: 0, width: 9, height: 9, shape: 'circle', dimOpacity: 60 });
    store.addZoom({
      id: 'zoom_abcdefg_1',
      sourceRect: { x: 0, y: 0, width: 1, height: 1 },
      displayRect: { x: 0, y: 0, width: 2, height: 2 },
      bitmap: null,
    });
    store.selectAll();
    expect([...store.getState().selectedIds]).toEqual([s, 'spotlight-1-1', 'zoom_abcdefg_1']);
    store.deleteSelected();
    const state = store.getState();
    expect([state.shapes.length, state.spotlights.length, state.zooms.length, state.selectedIds.size]).toEqual([
      0, 0, 0, 0,
    ]);
  });
});

describe('adding, selecting and duplicating', () => {
  it('an added shape is selected and clears the other kinds except images and effects', () => {
    const store = testStore('editor');
    store.selectTextItem('t');
    store.selectEffectRegion('e');
    const id = store.addShape(box(0, 0));
    const state = store.getState();
    expect([state.selectedShapeId, state.selectedTextItemId]).toEqual([id, null]);
    // selecting the text item cleared the effect selection already
    store.selectMultiple(['x']);
    store.addPenStroke(pen());
    expect(store.getState().selectedIds.has('x')).toBe(true);
  });

  it.each([
    { kind: 'editor' as const, given: 80, stored: 50 },
    { kind: 'whiteboard' as const, given: 80, stored: 16 },
    { kind: 'whiteboard' as const, given: 0, stored: 1 },
  ])('$kind clamps a pen width of $given to $stored', ({ kind, given, stored }) => {
    const store = testStore(kind);
    const id = store.addPenStroke(pen(given));
    expect(store.getState().penStrokes[0].width).toBe(stored);
    store.updatePenStroke(id, { width: given + 1 }, 'record');
    expect(store.getState().penStrokes[0].width).toBe(stored);
  });

  it('an update keeps the identity of every other item', () => {
    const store = testStore('editor');
    const a = store.addShape(box(0, 0));
    store.addShape(box(1, 1));
    const [, other] = store.getState().shapes;
    const pens = store.getState().penStrokes;
    store.updateShape(a, { x: 5 }, 'record');
    expect(store.getState().shapes[1]).toBe(other);
    expect(store.getState().penStrokes).toBe(pens);
  });

  it('duplicating a connector makes a free arrow 10 down and right, on top, selected', () => {
    const store = testStore('whiteboard');
    const a = store.addShape(box(0, 0));
    const c = store.addArrowStroke(arrow({ sourceShapeId: a, sourcePort: 'e', startX: 100, startY: 25 }));
    store.selectMultiple([c]);
    store.duplicateSelected();
    const copy = store.getState().arrowStrokes[1];
    expect(copy).toMatchObject({ startX: 110, startY: 35, endX: 90, endY: 10, zIndex: 3 });
    expect(copy.sourceShapeId).toBeUndefined();
    expect([...store.getState().selectedIds]).toEqual([copy.id]);
  });

  it('with nothing copyable, only the editor records a step and replaces the selection', () => {
    const editor = testStore('editor');
    editor.selectMultiple(['spotlight-1-1']);
    editor.duplicateSelected();
    expect([editor.getState().canUndo, editor.getState().selectedIds.size]).toEqual([true, 0]);

    const whiteboard = testStore('whiteboard');
    whiteboard.selectMultiple(['nothing']);
    whiteboard.duplicateSelected();
    expect([whiteboard.getState().canUndo, whiteboard.getState().selectedIds.size]).toEqual([false, 1]);
  });

  it('replacing a stroke with its pieces takes them as given', () => {
    const store = testStore('editor');
    const id = store.addPenStroke(pen());
    const parent = store.getState().penStrokes[0];
    const pieces = [0, 1].map((k) => ({ ...parent, id: `${id}_split_${k}` }));
    store.replacePenStroke('unknown', []);
    expect(store.getState().canUndo).toBe(true);
    store.replacePenStroke(id, pieces);
    expect(store.getState().penStrokes).toEqual(pieces);
  });

  it('getSelectedItems follows drawing order and omits removed ids', () => {
    const store = testStore('editor');
    const a = store.addShape(box(0, 0));
    const p = store.addPenStroke(pen());
    store.selectMultiple([p, a, 'gone']);
    expect(store.getSelectedItems().map((i) => i.id)).toEqual([a, p]);
  });
});
