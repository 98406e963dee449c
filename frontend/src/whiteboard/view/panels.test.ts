import { describe, expect, it } from 'vitest';
import type { Drawable } from '../../engine/model';
import type { DragOverride } from '../../engine/renderer';
import type { ItemStore } from '../../engine/store';
import { arrow, box, callout, image, line, pen, testStore } from '../../engine/store/testing';
import { surfaceDriver } from '../../engine/surface/driver';
import { defaultTextDefaults } from '../../engine/model';
import { boardPanels, type PanelInputs } from './panelTable';

const shown = (store: ItemStore, over: Partial<PanelInputs> = {}) =>
  boardPanels({ state: store.getState(), tool: 'select', dragged: null, editingText: false, ...over }).map((p) => [
    p.kind,
    p.at,
  ]);

const note = (text: string) => ({ ...defaultTextDefaults, type: 'text' as const, text, x: 40, y: 60 });

describe('which panels the whiteboard shows, and where they hang', () => {
  type Case = [string, (s: ItemStore) => Partial<PanelInputs> | void, unknown[]];
  const moved = (s: ItemStore, id: string, patch: object): Map<string, Drawable> => {
    const item = s.getAllDrawables().find((d) => d.id === id)!;
    return new Map([[id, { ...item, ...patch } as Drawable]]);
  };
  it.each<Case>([
    ['a shape: its top centre', (s) => void s.selectShape(s.addShape(box(0, 100))), [['shape', { x: 50, y: 100 }]]],
    [
      'a shape under a drag: its live top centre',
      (s) => {
        const id = s.addShape(box(0, 100));
        s.selectShape(id);
        s.setIsDragging(true);
        return { dragged: moved(s, id, { x: 300, y: 40 }) };
      },
      [['shape', { x: 350, y: 40 }]],
    ],
    [
      'a callout gets its own card, not the shape bar',
      (s) => void s.selectShape(s.addShape(callout())),
      [['callout', { x: 15, y: 0 }]],
    ],
    [
      'a shape whose text is typed: the text panel over the shape',
      (s) => {
        s.selectShape(s.addShape(box(0, 0)));
        s.setIsEditingShapeText(true);
        return { editingText: true };
      },
      [['shape-text', { x: 0, y: 0 }]],
    ],
    [
      'a text item with the select tool: the text panel at its measured box',
      (s) => void s.selectTextItem(s.addTextItem(note('Hello'))),
      [['text', { x: 40, y: 36 }]],
    ],
    [
      'a text item being typed: the text panel stays',
      (s) => {
        s.selectTextItem(s.addTextItem(note('Hello')));
        return { editingText: true, tool: 'text' };
      },
      [['text', { x: 40, y: 36 }]],
    ],
    [
      'a text item with the pen tool: the pen bar only',
      (s) => {
        s.selectTextItem(s.addTextItem(note('Hello')));
        return { tool: 'pen' };
      },
      [['pen-drawing', null]],
    ],
    [
      'a text item under a drag: none',
      (s) => {
        const id = s.addTextItem(note('Hello'));
        s.selectTextItem(id);
        return { dragged: moved(s, id, { x: 90 }) };
      },
      [],
    ],
    [
      'a turning shape: none',
      (s) => {
        s.selectShape(s.addShape(box(0, 0)));
        s.setIsRotating(true);
      },
      [],
    ],
    [
      'an arrow under a drag: the live middle of its ends at the higher one',
      (s) => {
        const id = s.addArrowStroke(arrow({ startY: 40, endY: 10 }));
        s.selectArrowStroke(id);
        return { dragged: moved(s, id, { startX: 100, startY: 140, endX: 180, endY: 110 }) };
      },
      [['arrow', { x: 140, y: 110 }]],
    ],
    [
      'a line: the middle of its ends',
      (s) => void s.selectLineStroke(s.addLineStroke(line())),
      [['line', { x: 25, y: 0 }]],
    ],
    [
      'an image under a drag with the select tool: its live corner',
      (s) => {
        const id = s.addWhiteboardImage(image());
        return { dragged: moved(s, id, { x: 70, y: 90 }) };
      },
      [['image', { x: 70, y: 90 }]],
    ],
    [
      'an image with the pen: the pen bar only',
      (s) => {
        s.addWhiteboardImage(image());
        return { tool: 'pen' };
      },
      [['pen-drawing', null]],
    ],
    [
      'a selected pen stroke: above the middle of its top, its half width included',
      (s) => void s.selectPenStroke(s.addPenStroke(pen(4))),
      [['pen-selected', { x: 5, y: -2 }]],
    ],
    [
      'a multi-selection: none',
      (s) => {
        const a = s.addShape(box(0, 0));
        s.selectMultiple([a, s.addShape(box(200, 0))]);
      },
      [],
    ],
    [
      'while something is drawn: only the pen bar',
      (s) => {
        s.selectShape(s.addShape(box(0, 0)));
        s.setIsDrawing(true);
        return { tool: 'highlighter' };
      },
      [['pen-drawing', null]],
    ],
  ])('%s', (_name, arrange, expected) => {
    const store = testStore('whiteboard');
    const over = arrange(store) ?? {};
    expect(shown(store, over)).toEqual(expected);
  });
});

describe('a panel goes along with a real drag', () => {
  it.each([
    ['a shape', 'shape'],
    ['an image', 'image'],
  ] as const)('%s: the panel follows every move, and stays where the item is dropped', (_name, kind) => {
    let override: DragOverride | null = null;
    const d = surfaceDriver({
      engine: {
        setDragOverride: (map) => (override = map),
        setMarquee: () => undefined,
        setPenPreviewPoints: () => undefined,
        setHighlighterPreviewPoints: () => undefined,
        setHover: () => undefined,
      },
    });
    // Large enough that a press in the middle grabs the item, not an edge's resize zone.
    if (kind === 'shape') d.store.selectShape(d.store.addShape(box(0, 0, 300, 200)));
    else d.store.addWhiteboardImage({ ...image(), width: 300, height: 200 });
    const panel = () =>
      boardPanels({ state: d.state(), tool: 'select', dragged: override, editingText: false }).find(
        (p) => p.kind === kind,
      )?.at;
    const at = (x: number, y: number) => (kind === 'shape' ? { x: x + 150, y } : { x, y });
    expect(panel()).toEqual(at(0, 0));
    d.pointerDown(150, 100).pointerMove(250, 200);
    expect(d.state().isDragging).toBe(true);
    expect(panel()).toEqual(at(100, 100));
    d.pointerMove(350, 140);
    expect(panel()).toEqual(at(200, 40));
    d.pointerUp(350, 140);
    expect(override).toBeNull();
    expect(panel()).toEqual(at(200, 40));
  });
});
