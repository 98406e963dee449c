import { afterEach, describe, expect, it } from 'vitest';
import { setMeasureContext, type TextMeasurer } from '../geometry/measure';
import { getItemAtPoint } from '../kinds';
import { allDrawables } from '../model';
import { box, pen, testStore } from './testing';

const spotlight = {
  id: 'spotlight-1-1',
  x: 0,
  y: 0,
  width: 20,
  height: 20,
  shape: 'rectangle' as const,
  dimOpacity: 60,
};
const zoom = {
  id: 'zoom_abcdefg_1',
  sourceRect: { x: 0, y: 0, width: 12, height: 12 },
  displayRect: { x: 0, y: 0, width: 24, height: 24 },
  bitmap: null,
};

describe('records in a store are read-only', () => {
  it.each([
    ['a shape field', (s: ReturnType<typeof testStore>) => ((s.getState().shapes[0] as { x: number }).x = 5)],
    [
      'a nested fill',
      (s: ReturnType<typeof testStore>) => ((s.getState().shapes[0].fill as { color: string }).color = '#000000'),
    ],
    [
      'a stroke point',
      (s: ReturnType<typeof testStore>) => ((s.getState().penStrokes[0].points[0] as { x: number }).x = 5),
    ],
    ['a point list', (s: ReturnType<typeof testStore>) => (s.getState().penStrokes[0].points as unknown[]).push({})],
    ['a spotlight', (s: ReturnType<typeof testStore>) => ((s.getState().spotlights[0] as { width: number }).width = 1)],
  ])('an edit of %s in place throws', (_, edit) => {
    const store = testStore('editor');
    store.addShape(box(0, 0));
    store.addPenStroke(pen());
    store.addSpotlight(spotlight);
    expect(() => edit(store)).toThrow(TypeError);
  });

  it('an update still replaces the record under the same id', () => {
    const store = testStore('whiteboard');
    const id = store.addShape(box(0, 0));
    const before = store.getState().shapes[0];
    store.updateShape(id, { x: 9 }, 'skip');
    expect(store.getState().shapes[0]).not.toBe(before);
    expect(store.getState().shapes[0].x).toBe(9);
  });
});

describe('every change says whether it records a step', () => {
  it.each([
    ['setSpotlights', (s: ReturnType<typeof testStore>, h: 'record' | 'skip') => s.setSpotlights([spotlight], h)],
    ['setZooms', (s: ReturnType<typeof testStore>, h: 'record' | 'skip') => s.setZooms([zoom], h)],
    [
      'updateShape',
      (s: ReturnType<typeof testStore>, h: 'record' | 'skip') => s.updateShape(s.getState().shapes[0].id, { x: 3 }, h),
    ],
  ])('%s records with "record" and not with "skip"', (_, change) => {
    for (const [history, steps] of [
      ['skip', 1],
      ['record', 2],
    ] as const) {
      const store = testStore('editor');
      store.addShape(box(0, 0));
      change(store, history);
      let undone = 0;
      while (store.getState().canUndo) {
        store.undo();
        undone++;
      }
      expect(undone, history).toBe(steps);
    }
  });
});

describe('text boxes after fonts load', () => {
  afterEach(() => setMeasureContext(null));

  const measurer = (perChar: number): TextMeasurer => ({
    font: '',
    measureText: (t: string) => ({ width: t.length * perChar }) as TextMetrics,
  });

  it('a click on text beyond its first measured box finds it once widths change', () => {
    setMeasureContext(measurer(5));
    const store = testStore('whiteboard');
    store.addTextItem({
      type: 'text',
      x: 0,
      y: 100,
      text: 'abcdefghij',
      fontSize: 20,
      fontFamily: 'Inter',
      color: '#000000',
      opacity: 100,
      rotation: 0,
    } as never);
    const query = () =>
      getItemAtPoint(150, 95, {
        drawables: allDrawables(store.getState()),
        index: store.spatialIndex,
        viewScale: 1,
        tool: 'select',
        surface: 'whiteboard',
      });
    expect(query()).toBeNull();
    // The web font arrives: the same text is now 200 wide.
    setMeasureContext(measurer(20));
    expect(query()?.kind).toBe('text');
  });
});
