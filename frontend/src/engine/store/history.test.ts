import { describe, expect, it } from 'vitest';
import { createItemStore } from './createItemStore';
import { box, image, line, pen, testStore } from './testing';

describe('undo and redo', () => {
  it('an add undone and redone leaves an earlier whiteboard image in place', () => {
    const store = testStore('whiteboard');
    store.addWhiteboardImage(image());
    const picture = store.getState().whiteboardImages[0];
    store.addShape(box(0, 0));
    store.undo();
    expect(store.getState().shapes).toEqual([]);
    expect(store.getState().whiteboardImages).toEqual([picture]);
    store.redo();
    expect(store.getState().shapes).toHaveLength(1);
    expect(store.getState().whiteboardImages[0]).toBe(picture);
  });

  it('brings a deleted line back and clears single selections', () => {
    const store = testStore('editor');
    const id = store.addLineStroke(line());
    store.deleteLineStroke(id);
    expect(store.getState().lineStrokes).toEqual([]);
    store.selectShape('x');
    store.undo();
    expect(store.getState().lineStrokes.map((l) => l.id)).toEqual([id]);
    expect(store.getState().selectedShapeId).toBeNull();
  });

  it('steps recorded inside asOneStep, nested too, are one step; one that records nothing adds none', () => {
    const store = testStore('whiteboard');
    store.addShape(box(0, 0));
    const before = store.getState().canUndo;
    store.asOneStep(() => {
      const id = store.addShape(box(10, 10));
      store.asOneStep(() => store.updateShape(id, { x: 50 }, 'record'));
      store.addLineStroke(line());
    });
    store.undo();
    expect(store.getState().shapes).toHaveLength(1);
    expect(store.getState().lineStrokes).toEqual([]);
    store.redo();
    expect(store.getState().shapes[1].x).toBe(50);
    expect(store.getState().lineStrokes).toHaveLength(1);
    store.asOneStep(() => undefined);
    store.undo();
    expect(store.getState().shapes).toHaveLength(1);
    expect(before).toBe(true);
  });

  it.each(['editor', 'whiteboard'] as const)('%s: a drag without history then one snapshot is one step', (kind) => {
    const store = testStore(kind);
    const id = store.addShape(box(10, 10));
    for (let x = 11; x <= 40; x++) store.updateShape(id, { x }, 'skip');
    store.saveSnapshot();
    store.undo();
    expect(store.getState().shapes[0].x).toBe(10);
    expect(store.getState().canUndo).toBe(true);
    store.redo();
    expect(store.getState().shapes[0].x).toBe(40);
    expect(store.getState().canRedo).toBe(false);
  });

  it('the whiteboard records no unchanged state; the editor does', () => {
    const whiteboard = testStore('whiteboard');
    whiteboard.addShape(box(0, 0));
    whiteboard.undo();
    whiteboard.saveSnapshot();
    expect(whiteboard.getState().canRedo).toBe(true);

    const editor = testStore('editor');
    editor.saveSnapshot();
    expect(editor.getState().canUndo).toBe(true);
  });

  it('an operation on an unknown id records a step only in the editor', () => {
    const editor = testStore('editor');
    editor.updateShape('missing', { x: 1 }, 'record');
    editor.deletePenStroke('missing');
    editor.undo();
    expect(editor.getState().canUndo).toBe(true);

    const whiteboard = testStore('whiteboard');
    whiteboard.updateShape('missing', { x: 1 }, 'record');
    whiteboard.deleteShape('missing');
    expect(whiteboard.getState().canUndo).toBe(false);
  });

  it.each([
    { kind: 'whiteboard' as const, steps: 101, undos: 99 },
    { kind: 'editor' as const, steps: 201, undos: 199 },
  ])('$kind keeps $undos undo steps after $steps recorded', ({ kind, steps, undos }) => {
    const store = testStore(kind);
    for (let i = 0; i < steps; i++) store.addPenStroke(pen());
    let count = 0;
    while (store.getState().canUndo) {
      store.undo();
      count++;
    }
    expect(count).toBe(undos);
    // The oldest states are gone: what is left still holds the strokes of the first steps.
    expect(store.getState().penStrokes).toHaveLength(steps - undos);
  });

  it('a new step after undo ends the redo branch', () => {
    const store = testStore('editor');
    store.addShape(box(0, 0));
    store.addShape(box(5, 5));
    store.undo();
    store.addPenStroke(pen());
    expect(store.getState().canRedo).toBe(false);
    store.undo();
    expect(store.getState().shapes).toHaveLength(1);
    expect(store.getState().penStrokes).toHaveLength(0);
  });

  it('reactions to an undo within the same event record nothing', () => {
    const pending: (() => void)[] = [];
    const store = createItemStore('editor', { afterEvent: (task) => pending.push(task) });
    store.addShape(box(0, 0));
    store.addShape(box(1, 1));
    pending.splice(0).forEach((task) => task());
    store.undo();
    store.saveSnapshot(); // e.g. a view reacting to the restored lists
    expect(store.getState().canRedo).toBe(true);
    pending.splice(0).forEach((task) => task());
    store.saveSnapshot();
    expect(store.getState().canRedo).toBe(false);
  });

  it('the whiteboard snapshot may take lists that replace the current ones', () => {
    const store = testStore('whiteboard');
    const id = store.addShape(box(0, 0));
    const moved = { ...store.getState().shapes[0], x: 99 };
    store.saveSnapshot({ shapes: [moved] });
    expect(store.getState().shapes[0]).toBe(moved);
    store.undo();
    expect(store.getState().shapes[0]).toMatchObject({ id, x: 0 });
  });
});

describe('modes, clearing and loading', () => {
  it('switchToMode parks the editor lists with their history and brings them back', () => {
    const store = testStore('editor');
    store.addShape(box(0, 0));
    store.addPenStroke(pen());
    store.undo();
    const before = store.getState();
    expect(store.switchToMode('whiteboard')).toBe(false);
    expect(store.getState().shapes).toEqual([]);
    expect(store.getState().canUndo).toBe(false);
    const boardId = store.addTextItem({
      type: 'text',
      text: 'w',
      x: 0,
      y: 0,
      fontFamily: 'Inter',
      fontSize: 24,
      color: '#000000',
      opacity: 100,
      rotation: 0,
    });
    expect(store.switchToMode('editor')).toBe(true);
    const after = store.getState();
    expect(after.shapes).toBe(before.shapes);
    expect(after.penStrokes).toBe(before.penStrokes);
    expect([after.canUndo, after.canRedo]).toEqual([true, true]);
    store.redo();
    expect(store.getState().penStrokes).toHaveLength(1);
    expect(store.switchToMode('editor')).toBe(true);
    store.switchToMode('whiteboard');
    expect(store.getState().textItems.map((t) => t.id)).toEqual([boardId]);
  });

  it('the id counter is not parked, so ids stay unique across modes', () => {
    const store = testStore('whiteboard');
    const first = store.addShape(box(0, 0));
    store.switchToMode('whiteboard');
    store.switchToMode('editor');
    const second = store.addShape(box(0, 0));
    expect(second).not.toBe(first);
    expect(store.getState().shapes[0].zIndex).toBe(1);
  });

  it('clearAllShapes empties items and history but keeps spotlights and the id counter', () => {
    const store = testStore('editor');
    store.addShape(box(0, 0));
    store.addSpotlight({ id: 'spotlight-1-1', x: 0, y: 0, width: 10, height: 10, shape: 'rectangle', dimOpacity: 60 });
    store.clearAllShapes();
    expect(store.getState().shapes).toEqual([]);
    expect(store.getState().spotlights).toHaveLength(1);
    expect(store.getState().canUndo).toBe(false);
    expect(store.addShape(box(0, 0))).toMatch(/^drawable_2_/);
    expect(store.getState().shapes[0].zIndex).toBe(1);
  });

  it.each([
    { kind: 'editor' as const, headType: 'triangle', fontSize: 16 },
    { kind: 'whiteboard' as const, headType: undefined, fontSize: undefined },
  ])('$kind: loading completes arrows and text items only in the editor', ({ kind, headType, fontSize }) => {
    const store = testStore(kind);
    const arrow = { id: 'drawable_41_1700000000000', type: 'arrow', startX: 1, startY: 2, endX: 3, endY: 4, zIndex: 7 };
    const text = { id: 'drawable_7_1700000001000_split_0', type: 'text', text: 'hi', x: 0, y: 0, zIndex: 2 };
    store.loadWhiteboardData({ arrowStrokes: [arrow as never], textItems: [text as never] });
    const state = store.getState();
    expect(state.arrowStrokes[0].headType).toBe(headType);
    expect(state.textItems[0].fontSize).toBe(fontSize);
    expect(state.canUndo).toBe(false);
    expect(store.addShape(box(0, 0))).toBe('drawable_42_1700000000000');
    expect(store.getState().shapes[0].zIndex).toBe(8);
    store.undo();
    expect(store.getState().arrowStrokes).toHaveLength(1);
  });
});
