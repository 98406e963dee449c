import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { setMeasureContext } from '../geometry/measure';
import { testStore } from '../store/testing';
import {
  calloutVariantLabel,
  createCalloutItem,
  findCalloutVariant,
  measureCallout,
  parseCalloutDrop,
  resolveCalloutColor,
} from './index';

beforeEach(() => setMeasureContext(null));
afterEach(() => setMeasureContext(null));

describe('callout sizes', () => {
  it.each([
    ['number', undefined, undefined, 36, 36],
    ['status', '', undefined, 40.8, 34],
    ['status', '', 48, 81.6, 68],
    ['priority', undefined, 12, 20.4, 17],
    // Without a measuring context a label is 8 per character: "Bug" = 24 + 4 = 28.
    ['status', 'Bug', 24, 6 + 28.8 + 8 + 28 + 6, 34],
    ['number', 'ab', undefined, 6 + 24 + 8 + 20 + 6, 36],
    ['unknown', undefined, undefined, 36, 36],
  ])('%s with label %o at size %o is %f x %f', (mode, text, size, width, height) => {
    const m = measureCallout(mode, text, size);
    expect(m.width).toBeCloseTo(width);
    expect(m.height).toBeCloseTo(height);
  });
});

describe('callout colours and labels', () => {
  it.each([
    ['number', 'critical', undefined, '#E5484D'],
    ['number', undefined, '#0062FF', '#0062FF'],
    ['priority', 'major', '#123456', '#F76B15'],
    ['status', 'unknown-id', undefined, '#22A06B'],
  ])('%s / %s / %s draws in %s', (mode, variant, color, expected) => {
    expect(resolveCalloutColor(mode, variant, color)).toBe(expected);
  });

  it('an unknown variant is the first of its set, and number mode has no variants', () => {
    expect(findCalloutVariant('priority', 'nope')?.id).toBe('critical');
    expect(findCalloutVariant('number', 'critical')).toBeUndefined();
    expect(calloutVariantLabel('status', 'needs-review')).toBe('Needs Review');
    expect(calloutVariantLabel('number', 'critical')).toBe('');
  });
});

describe('numbering', () => {
  const place = (store: ReturnType<typeof testStore>, start: number) =>
    store.addShape(
      createCalloutItem(
        { x: 50, y: 50 },
        { mode: 'number', variant: 'critical', startingNumber: start },
        store.getState().shapes,
      ),
    );

  it('continues from the starting number and numbers from 1 again after a delete', () => {
    const store = testStore('whiteboard');
    const ids = [place(store, 5), place(store, 5), place(store, 5)];
    expect(store.getState().shapes.map((s) => s.calloutNumber)).toEqual([5, 6, 7]);
    store.deleteShape(ids[1]);
    expect(store.getState().shapes.map((s) => s.calloutNumber)).toEqual([1, 2]);
  });

  it('a multi-selection delete leaves no two callouts with one number', () => {
    const store = testStore('whiteboard');
    const ids = [1, 2, 3, 4].map(() => place(store, 1));
    store.selectMultiple([ids[1]]);
    store.deleteSelected();
    place(store, 1);
    const numbers = store.getState().shapes.map((s) => s.calloutNumber);
    expect(new Set(numbers).size).toBe(numbers.length);
  });

  it('resetCalloutNumbering orders by zIndex and records a step only when a number changes', () => {
    const store = testStore('whiteboard');
    const a = place(store, 1);
    place(store, 1);
    // Lift the first above the second, then reset: it becomes 2, in one undo step.
    store.updateShape(a, { zIndex: 50 } as never, 'record');
    store.resetCalloutNumbering(1);
    expect(store.getState().shapes.find((s) => s.id === a)?.calloutNumber).toBe(2);
    store.undo();
    expect(store.getState().shapes.find((s) => s.id === a)).toMatchObject({ calloutNumber: 1, zIndex: 50 });
    store.redo();
    const before = store.getState();
    store.resetCalloutNumbering(1);
    expect(store.getState()).toBe(before);
  });
});

describe('placing', () => {
  it('places a status callout 15 above and left of the point, labelled and sized', () => {
    const values = createCalloutItem({ x: 100, y: 60 }, { mode: 'status', variant: 'bug' }, []);
    expect(values).toMatchObject({
      type: 'callout',
      x: 85,
      y: 45,
      text: 'Bug',
      textColor: '#E51837',
      textFontSize: 24,
      opacity: 100,
      rotation: 0,
    });
    expect(values.calloutNumber).toBeUndefined();
  });

  it('the editor takes the starting number as it is; a drop gives a number label no colour', () => {
    const shapes = [
      { ...createCalloutItem({ x: 0, y: 0 }, { mode: 'number', variant: 'number' }, []), id: 'a', zIndex: 1 },
    ];
    const values = createCalloutItem(
      { x: 0, y: 0 },
      { mode: 'number', variant: 'number', startingNumber: 3, color: '#0062FF' },
      shapes,
      { numbering: 'starting', labelInColour: false },
    );
    expect([values.calloutNumber, values.textColor, values.calloutColor]).toEqual([3, undefined, '#0062FF']);
  });
});

describe('native drops', () => {
  const data = (text: string, type = 'application/callout-variant') => ({
    getData: (t: string) => (t === type ? text : ''),
  });
  it.each([
    ['{"mode":"status","variant":"bug","color":"#E51837"}', { mode: 'status', variant: 'bug', color: '#E51837' }],
    ['{"mode":"priority","variant":"low"}', { mode: 'priority', variant: 'low' }],
    ['{"mode":"number"}', { mode: 'number', variant: 'number' }],
    ['{"mode":"status","variant":"<img src=x>"}', null],
    ['{"mode":"teleport","variant":"bug"}', null],
    ['{"mode":"status","variant":"bug","color":"red; background:url(x)"}', null],
    ['{"mode":"priority","variant":42}', null],
    ['not json', null],
    ['"just text"', null],
    ['{}', null],
  ])('%s is taken as %o', (text, expected) => {
    expect(parseCalloutDrop(data(text))).toEqual(expected);
  });

  it('falls back to plain text when the callout type is empty', () => {
    expect(parseCalloutDrop(data('{"mode":"status","variant":"approved"}', 'text/plain'))?.variant).toBe('approved');
  });
});
