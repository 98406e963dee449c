import { describe, expect, it, vi } from 'vitest';
import { renderToString } from 'react-dom/server';
import type { ItemStore } from '../../engine/store';
import { arrow, box, line, pen, testStore } from '../../engine/store/testing';
import { SelectionBars } from './SelectionBars';
import { selectionBars } from './barTable';

// The engine's bars portal into the document, which a server render has not got; record what the
// overlay asks of them instead.
const { shown, recorder } = vi.hoisted(() => {
  const shown: { name: string; props: Record<string, unknown> }[] = [];
  const recorder = (name: string) => (props: Record<string, unknown>) => {
    shown.push({ name, props });
    return null;
  };
  return { shown, recorder };
});
vi.mock('../../engine/options', () => ({
  ShapeOptionsPopover: recorder('ShapeOptionsPopover'),
  ArrowOptionsPopover: recorder('ArrowOptionsPopover'),
  LineOptionsPopover: recorder('LineOptionsPopover'),
}));
vi.mock('../../engine/strokes', () => ({ StrokeOptionsPopover: recorder('StrokeOptionsPopover') }));
vi.mock('../../engine/text', () => ({ InlineTextToolbar: recorder('InlineTextToolbar') }));

const addText = (s: ItemStore, text: string) =>
  s.addTextItem({
    type: 'text',
    text,
    x: 10,
    y: 100,
    fontSize: 20,
    fontFamily: 'Inter',
    color: '#000000',
    opacity: 100,
    rotation: 0,
  });

/** Arranges a store and answers the tool in use. */
type Arrange = (s: ItemStore) => string;
const bars = (arrange: Arrange) => {
  const store = testStore('editor');
  const tool = arrange(store);
  return selectionBars(store.getState(), tool).map((b) => [b.kind, 'at' in b ? b.at : b.box]);
};

const highlighter = () => ({ ...pen(8), type: 'highlighter' as const, tipStyle: 'round' as const });
const shape = (s: ItemStore) => s.selectShape(s.addShape(box(0, 100)));
const shapeBar = [['shape', { x: 50, y: 100 }]];

describe('which option bar the overlay shows over its selection', () => {
  it.each<[string, Arrange, unknown[]]>([
    ['a shape with the select tool: its top centre', (s) => (shape(s), 'select'), shapeBar],
    ['a shape with the shapes tool', (s) => (shape(s), 'shapes'), shapeBar],
    ['a shape with the pen: none', (s) => (shape(s), 'pen'), []],
    ['a shape under a drag: none', (s) => (shape(s), s.setIsDragging(true), 'select'), []],
    ['a turning shape: none', (s) => (shape(s), s.setIsRotating(true), 'shapes'), []],
    [
      "a shape whose text is typed: the text toolbar on the shape's box, whatever the tool",
      (s) => (shape(s), s.setIsEditingShapeText(true), 'text'),
      [['shape-text', { x: 0, y: 100, width: 100, height: 50 }]],
    ],
    [
      'an arrow with the arrow tool: the middle of its ends, at the upper one',
      (s) => (s.selectArrowStroke(s.addArrowStroke(arrow({ startY: 40, endY: 10 }))), 'arrow'),
      [['arrow', { x: 40, y: 10 }]],
    ],
    ['an arrow with the line tool: none', (s) => (s.selectArrowStroke(s.addArrowStroke(arrow())), 'line'), []],
    [
      'an arrow while something is drawn: none',
      (s) => (s.selectArrowStroke(s.addArrowStroke(arrow())), s.setIsDrawing(true), 'arrow'),
      [],
    ],
    [
      'a line with the line tool',
      (s) => (s.selectLineStroke(s.addLineStroke(line())), 'line'),
      [['line', { x: 25, y: 0 }]],
    ],
    [
      'a line with the select tool',
      (s) => (s.selectLineStroke(s.addLineStroke(line())), 'select'),
      [['line', { x: 25, y: 0 }]],
    ],
    [
      'a line under a drag: none',
      (s) => (s.selectLineStroke(s.addLineStroke(line())), s.setIsDragging(true), 'line'),
      [],
    ],
    ['a line with the arrow tool: none', (s) => (s.selectLineStroke(s.addLineStroke(line())), 'arrow'), []],
    [
      'a short text item: a box five font sizes wide',
      (s) => (s.selectTextItem(addText(s, 'hi')), 'text'),
      [['text', { x: 10, y: 80, width: 100, height: 24 }]],
    ],
    [
      'a text item longer than that: its measured width',
      (s) => (s.selectTextItem(addText(s, 'x'.repeat(20))), 'select'),
      [['text', { x: 10, y: 80, width: 240, height: 24 }]],
    ],
    [
      'a blank text item: ten font sizes wide',
      (s) => (s.selectTextItem(addText(s, '   ')), 'text'),
      [['text', { x: 10, y: 80, width: 200, height: 24 }]],
    ],
    ['a text item with the pen: none', (s) => (s.selectTextItem(addText(s, 'hi')), 'pen'), []],
    [
      'a pen stroke with the pen: above the middle of its top, its half width included',
      (s) => (s.selectPenStroke(s.addPenStroke(pen(4))), 'pen'),
      [['stroke', { x: 5, y: -2 }]],
    ],
    ['a pen stroke with the highlighter: none', (s) => (s.selectPenStroke(s.addPenStroke(pen(4))), 'highlighter'), []],
    [
      'a highlighter stroke with the highlighter',
      (s) => (s.selectHighlighterStroke(s.addHighlighterStroke(highlighter())), 'highlighter'),
      [['stroke', { x: 5, y: -4 }]],
    ],
    [
      'a highlighter stroke with the pen: none',
      (s) => (s.selectHighlighterStroke(s.addHighlighterStroke(highlighter())), 'pen'),
      [],
    ],
    [
      'a stroke under a drag: none',
      (s) => (s.selectPenStroke(s.addPenStroke(pen(4))), s.setIsDragging(true), 'select'),
      [],
    ],
    [
      'a multi-selection: none',
      (s) => (s.selectMultiple([s.addShape(box(0, 0)), s.addLineStroke(line())]), 'select'),
      [],
    ],
  ])('%s', (_name, arrange, expected) => {
    expect(bars(arrange)).toEqual(expected);
  });
});

describe("the overlay's bars are the editor's, and closing one drops its selection", () => {
  it.each<[string, (s: ItemStore) => void, string, Record<string, unknown>, string]>([
    ['shape', shape, 'ShapeOptionsPopover', { position: { x: 50, y: 100 }, kind: 'editor' }, 'selectedShapeId'],
    [
      'shape text',
      (s) => (shape(s), s.setIsEditingShapeText(true)),
      'InlineTextToolbar',
      { textBounds: { x: 0, y: 100, width: 100, height: 50 }, variant: 'editor' },
      'selectedShapeId',
    ],
    [
      'arrow',
      (s) => s.selectArrowStroke(s.addArrowStroke(arrow())),
      'ArrowOptionsPopover',
      { position: { x: 40, y: 0 }, kind: 'editor' },
      'selectedArrowStrokeId',
    ],
    [
      'line',
      (s) => s.selectLineStroke(s.addLineStroke(line())),
      'LineOptionsPopover',
      { position: { x: 25, y: 0 }, kind: 'editor' },
      'selectedLineStrokeId',
    ],
    [
      'text item',
      (s) => s.selectTextItem(addText(s, 'hi')),
      'InlineTextToolbar',
      { textBounds: { x: 10, y: 80, width: 100, height: 24 }, variant: 'editor' },
      'selectedTextItemId',
    ],
    [
      'pen stroke',
      (s) => s.selectPenStroke(s.addPenStroke(pen(4))),
      'StrokeOptionsPopover',
      { mode: 'selected', position: { x: 5, y: -2 }, variant: 'editor' },
      'selectedPenStrokeId',
    ],
    [
      'highlighter stroke',
      (s) => s.selectHighlighterStroke(s.addHighlighterStroke(highlighter())),
      'StrokeOptionsPopover',
      { mode: 'selected', position: { x: 5, y: -4 }, variant: 'editor' },
      'selectedHighlighterStrokeId',
    ],
  ] as const)('%s', (_name, arrange, component, props, selection) => {
    const store = testStore('editor');
    arrange(store);
    shown.length = 0;
    renderToString(<SelectionBars state={store.getState()} store={store} tool="select" />);
    expect(shown.map((s) => s.name)).toEqual([component]);
    const bar = shown[0]!.props;
    expect(bar).toMatchObject(props);
    const close = (bar.onDelete ?? bar.onClose) as () => void;
    expect(store.getState()[selection as 'selectedShapeId']).not.toBeNull();
    close();
    expect(store.getState()[selection as 'selectedShapeId']).toBeNull();
  });
});
