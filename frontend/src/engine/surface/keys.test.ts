import { describe, expect, it } from 'vitest';
import { HISTORY_LIMIT_WHITEBOARD } from '../store/constants';
import { box, line } from '../store/testing';
import { surfaceDriver } from './driver';

describe('nudging the selection', () => {
  it.each([
    [{}, 8],
    [{ shift: true }, 40],
  ])('Right then Down (%j) move right and then diagonally by %i', (mods, step) => {
    const d = surfaceDriver();
    const id = d.store.addShape(box(0, 0));
    d.key('ArrowRight', { ...mods, held: true });
    d.wait(600).key('ArrowRight', { ...mods, repeat: true });
    d.key('ArrowDown', { ...mods, held: true });
    const s = d.state().shapes.find((x) => x.id === id)!;
    expect([s.x, s.y]).toEqual([3 * step, step]);
  });

  it('a held arrow key is one undo step, however long it repeats', () => {
    const d = surfaceDriver();
    const id = d.store.addShape(box(0, 0));
    d.key('ArrowRight', { held: true });
    for (let i = 0; i < HISTORY_LIMIT_WHITEBOARD + 20; i++) d.wait(33).key('ArrowRight', { repeat: true });
    d.keyUp('ArrowRight');
    expect(d.state().shapes[0].x).toBe(8 * (HISTORY_LIMIT_WHITEBOARD + 21));
    d.store.undo();
    expect(d.state().shapes.find((s) => s.id === id)!.x).toBe(0);
    d.store.undo();
    expect(d.state().shapes).toHaveLength(0);
  });

  it('undo during a burst first records it, so redo brings the moves back', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0));
    d.key('ArrowDown', { held: true }).key('ArrowDown', { repeat: true });
    d.key('z', { ctrl: true });
    expect(d.state().shapes[0].y).toBe(0);
    d.key('y', { ctrl: true });
    expect(d.state().shapes[0].y).toBe(16);
  });

  it('a nudge moves connectors with their shape in the same step', () => {
    const d = surfaceDriver();
    const a = d.store.addShape(box(0, 0));
    const b = d.store.addShape(box(300, 0));
    d.store.addArrowStroke({
      ...line(),
      type: 'arrow',
      headType: 'triangle',
      startX: 100,
      startY: 25,
      endX: 300,
      endY: 25,
      sourceShapeId: a,
      sourcePort: 'e',
      targetShapeId: b,
      targetPort: 'w',
    } as never);
    d.store.selectShape(a);
    d.key('ArrowDown');
    expect(d.state().arrowStrokes[0]).toMatchObject({ startY: 33 });
  });
});

describe('surface keys', () => {
  it('Delete removes the selected line; Backspace inside a text field does nothing', () => {
    const d = surfaceDriver();
    d.store.addLineStroke(line());
    const input = { tagName: 'TEXTAREA', getAttribute: () => null } as unknown as EventTarget;
    d.key('Backspace', { target: input });
    expect(d.state().lineStrokes).toHaveLength(1);
    d.key('Delete');
    expect(d.state().lineStrokes).toHaveLength(0);
  });

  it('Escape closes only the quick-shape popup, then clears the selection', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0));
    d.controller.quickShape = { x: 0, y: 0, displayX: 0, displayY: 0, arrowId: 'x' };
    d.key('Escape');
    expect(d.controller.quickShape).toBeNull();
    expect(d.state().selectedShapeId).not.toBeNull();
    d.key('Escape');
    expect(d.state().selectedShapeId).toBeNull();
  });

  it('copies two shapes of a selection with an image; pastes land 20, 40, 60 units off as new multi-selections', () => {
    const d = surfaceDriver();
    const a = d.store.addShape(box(0, 0));
    const b = d.store.addShape(box(200, 0));
    const img = d.store.addWhiteboardImage({
      type: 'image',
      x: 0,
      y: 0,
      width: 10,
      height: 10,
      rotation: 0,
      opacity: 100,
      dataUrl: 'data:,',
    } as never);
    d.store.selectMultiple([a, b, img]);
    d.key('c', { ctrl: true });
    for (const offset of [20, 40, 60]) {
      d.key('v', { ctrl: true });
      const pasted = d
        .state()
        .shapes.slice(-2)
        .sort((p, q) => p.x - q.x);
      expect(pasted.map((s) => [s.x, s.y])).toEqual([
        [offset, offset],
        [200 + offset, offset],
      ]);
      expect([...d.state().selectedIds].sort()).toEqual(pasted.map((s) => s.id).sort());
    }
    expect(d.state().whiteboardImages).toHaveLength(1);
  });

  it('a pasted copy of an attached arrow is free', () => {
    const d = surfaceDriver();
    d.store.addArrowStroke({
      ...line(),
      type: 'arrow',
      headType: 'triangle',
      sourceShapeId: 's1',
      sourcePort: 'e',
      targetShapeId: 's2',
      targetPort: 'w',
    } as never);
    d.key('c', { ctrl: true }).key('v', { ctrl: true });
    const pasted = d.state().arrowStrokes[1];
    expect([pasted.sourceShapeId, pasted.sourcePort, pasted.targetShapeId, pasted.targetPort]).toEqual([
      undefined,
      undefined,
      undefined,
      undefined,
    ]);
  });

  it('Ctrl+V with nothing copied asks the shell for the clipboard image, and only inside the shell', () => {
    const d = surfaceDriver();
    d.key('v', { ctrl: true });
    expect(d.raised).toEqual(['app:request-clipboard-image-paste']);
    expect(d.lastPrevented).toBe(true);
    const outside = surfaceDriver({ inShell: false });
    outside.key('v', { ctrl: true });
    expect(outside.raised).toEqual([]);
    expect(outside.lastPrevented).toBe(false);
  });

  it.each([[{ key: 'y', ctrl: true }], [{ key: 'Z', ctrl: true, shift: true }]])('%j redoes', ({ key, ...mods }) => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0));
    d.key('z', { ctrl: true });
    expect(d.state().shapes).toHaveLength(0);
    d.key(key, mods);
    expect(d.state().shapes).toHaveLength(1);
  });

  it.each([
    ['e', { shift: true }, 'eraser', 'partial'],
    ['e', {}, 'eraser', 'full'],
    ['P', {}, 'pen', 'full'],
    ['b', {}, 'highlighter', 'full'],
    ['s', {}, 'shapes', 'full'],
  ] as const)('%s with %j selects %s (eraser mode %s)', (key, mods, tool, mode) => {
    const d = surfaceDriver();
    d.key(key, mods);
    expect(d.tools.selectedTool).toBe(tool);
    expect(d.tools.eraserMode).toBe(mode);
    if (tool === 'shapes') expect(d.tools.isShapePickerOpen).toBe(true);
    if (tool === 'eraser') expect(d.tools.isEraserPanelOpen).toBe(true);
  });

  it('on the whiteboard Z and Shift+Z do nothing', () => {
    const d = surfaceDriver();
    d.key('z').key('Z', { shift: true });
    expect(d.tools.selectedTool).toBe('select');
  });

  it('Tab and Shift+Tab cycle through the drawing order; nothing happens on an empty board', () => {
    const empty = surfaceDriver();
    empty.key('Tab');
    expect(empty.lastPrevented).toBe(false);
    const d = surfaceDriver();
    const ids = [d.store.addShape(box(0, 0)), d.store.addLineStroke(line()), d.store.addShape(box(300, 0))];
    d.store.selectMultiple([]);
    d.key('Tab');
    expect(d.state().selectedShapeId).toBe(ids[0]);
    d.key('Tab');
    expect(d.state().selectedLineStrokeId).toBe(ids[1]);
    d.store.selectMultiple([]);
    d.key('Tab', { shift: true });
    expect(d.state().selectedShapeId).toBe(ids[2]);
    d.key('Tab');
    expect(d.state().selectedShapeId).toBe(ids[0]);
  });

  it('Ctrl+D duplicates a single selection and Ctrl+Shift+] brings it to the front', () => {
    const d = surfaceDriver();
    const a = d.store.addShape(box(0, 0));
    d.store.addShape(box(300, 0));
    d.store.selectShape(a);
    d.key(']', { ctrl: true, shift: true });
    expect(d.store.getAllDrawables().at(-1)!.id).toBe(a);
    d.key('d', { ctrl: true });
    expect(d.state().shapes).toHaveLength(3);
  });
});

describe('Delete with nothing selected', () => {
  const rect = { x: 0, y: 0, width: 40, height: 40 };
  const inset = (id: string) => ({ id, sourceRect: rect, displayRect: rect, bitmap: null });
  const spot = { id: 'spot', ...rect, shape: 'rectangle' as const, dimOpacity: 60 };

  it.each([
    ['zoom-in', null, ['old'], ['spot']],
    ['spotlight', 'spot', ['old', 'new'], []],
    ['spotlight', null, ['old', 'new'], ['spot']],
    ['spotlight', 'gone', ['old', 'new'], ['spot']],
    ['select', 'spot', ['old', 'new'], ['spot']],
  ] as const)(
    'with the %s tool (active spotlight %s) leaves insets %j and spotlights %j',
    (tool, active, zooms, spots) => {
      const d = surfaceDriver({ kind: 'editor', tool });
      d.store.addZoom(inset('old'));
      d.store.addZoom(inset('new'));
      d.store.addSpotlight(spot);
      d.tools = { ...d.tools, activeSpotlightId: active } as typeof d.tools;
      d.key('Delete');
      expect(d.state().zooms.map((z) => z.id)).toEqual(zooms);
      expect(d.state().spotlights.map((s) => s.id)).toEqual(spots);
      expect(d.lastPrevented).toBe(zooms.length + spots.length < 3);
    },
  );
});

describe('nudge bursts and other keys', () => {
  it('pressing Shift mid-burst keeps the burst one undo step', () => {
    const d = surfaceDriver();
    d.store.addShape(box(0, 0));
    d.key('ArrowRight', { held: true });
    d.key('Shift', { shift: true, held: true });
    d.wait(33).key('ArrowRight', { shift: true, repeat: true });
    d.keyUp('ArrowRight', { shift: true });
    expect(d.state().shapes[0].x).toBe(48);
    d.store.undo();
    expect(d.state().shapes[0].x).toBe(0);
  });
});

describe('whiteboard z-order keys', () => {
  // With Shift held most layouts report "}" and "{"; the key code still names the bracket.
  it.each([
    [{ key: ']', ctrl: true }, ['b', 'a', 'c']],
    [{ key: '}', code: 'BracketRight', ctrl: true, shift: true }, ['b', 'c', 'a']],
    [{ key: '[', meta: true }, ['a', 'b', 'c']],
    [{ key: '{', code: 'BracketLeft', meta: true, shift: true }, ['a', 'b', 'c']],
  ])('%j on the first shape gives the order %j', ({ key, ...mods }, order) => {
    const d = surfaceDriver();
    const ids = { a: d.store.addShape(box(0, 0)), b: d.store.addShape(box(200, 0)), c: d.store.addShape(box(400, 0)) };
    d.store.selectShape(ids.a);
    d.key(key, mods);
    const names = Object.fromEntries(Object.entries(ids).map(([name, id]) => [id, name]));
    expect(d.store.getAllDrawables().map((i) => names[i.id])).toEqual(order);
    expect(d.lastPrevented).toBe(true);
  });

  it('on the editor surface Ctrl+D, brackets and Tab are left alone', () => {
    const d = surfaceDriver({ kind: 'editor' });
    const a = d.store.addShape(box(0, 0));
    d.store.addShape(box(200, 0));
    d.store.selectShape(a);
    d.key('d', { ctrl: true }).key(']', { ctrl: true }).key('Tab');
    expect(d.state().shapes.map((s) => s.id)[0]).toBe(a);
    expect(d.state().shapes).toHaveLength(2);
    expect(d.state().selectedShapeId).toBe(a);
  });
});

describe('tool letters on the editor surface', () => {
  it.each([
    ['v', {}, 'select', null],
    ['S', { shift: true }, 'shapes', 'isShapePanelOpen'],
    ['l', {}, 'line', 'isLinePanelOpen'],
    ['A', {}, 'arrow', 'isArrowPanelOpen'],
    ['p', { shift: true }, 'pen', 'isPenPanelOpen'],
    ['h', {}, 'highlighter', 'isHighlighterPanelOpen'],
    ['t', {}, 'text', 'isTextPanelOpen'],
    ['c', {}, 'color', 'isColorPanelOpen'],
    ['z', {}, 'zoom-in', null],
    ['Z', { shift: true }, 'spotlight', null],
    ['E', { shift: true }, 'eraser', 'isEraserPanelOpen'],
    ['l', { alt: true }, 'pen', null],
    ['a', { ctrl: true }, 'pen', null],
  ] as const)('%s with %j selects %s and opens %s', (key, mods, tool, panel) => {
    const d = surfaceDriver({ kind: 'editor', tool: 'pen' });
    d.key(key, mods);
    expect(d.tools.selectedTool).toBe(tool);
    if (panel) expect(d.tools[panel]).toBe(true);
    expect(d.tools.isShapePickerOpen).toBe(false);
    expect(d.lastPrevented).toBe(!('alt' in mods));
  });

  it('a key-down without a key changes nothing', () => {
    const d = surfaceDriver({ kind: 'editor', tool: 'pen' });
    expect(() => d.key(undefined as unknown as string)).not.toThrow();
    expect(d.tools.selectedTool).toBe('pen');
  });

  it('letters are ignored while a shape text is being edited', () => {
    const d = surfaceDriver({ kind: 'editor', tool: 'select' });
    d.store.setIsEditingShapeText(true);
    d.key('p').key('E', { shift: true });
    expect(d.tools.selectedTool).toBe('select');
  });
});
