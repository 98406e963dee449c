import { describe, expect, it } from 'vitest';
import {
  allDrawables,
  createShapeFromDefaults,
  defaultShapeStyle,
  isShapeItem,
  isWhiteboardShapeItem,
  makeItemId,
  nextIdCounter,
  nextZIndexCounter,
} from './index';
import type { Drawable } from './index';
import { arrowAt, emptyLists, penAt, shapeAt, textAt } from './testing';

const ids = (items: Drawable[]) => items.map((i) => i.id);

describe('drawing order', () => {
  it('keeps list order, then position in list, for equal zIndex', () => {
    const lists = {
      ...emptyLists(),
      textItems: [textAt('t', 1)],
      penStrokes: [penAt('p1', 1), penAt('p2', 1)],
      shapes: [shapeAt('s', 1)],
    };
    expect(ids(allDrawables(lists))).toEqual(['s', 'p1', 'p2', 't']);
  });

  it('sorts by ascending zIndex across lists, fractional and negative included', () => {
    const lists = { ...emptyLists(), shapes: [shapeAt('a', 3), shapeAt('b', -1)], penStrokes: [penAt('c', 2.5)] };
    expect(ids(allDrawables(lists))).toEqual(['b', 'c', 'a']);
  });

  it.each([
    { own: 3, expected: ['s', 'c', 'top'] },
    { own: 12, expected: ['s', 'top', 'c'] },
  ])('a connector with zIndex $own joined to a shape at 9', ({ own, expected }) => {
    const lists = {
      ...emptyLists(),
      shapes: [shapeAt('s', 9), shapeAt('top', 10)],
      arrowStrokes: [arrowAt('c', own, { targetShapeId: 's' })],
    };
    expect(ids(allDrawables(lists))).toEqual(expected);
  });

  it('a connector whose shapes are gone keeps its own zIndex', () => {
    const lists = {
      ...emptyLists(),
      penStrokes: [penAt('p', 1)],
      arrowStrokes: [arrowAt('c', 2, { sourceShapeId: 'gone' })],
    };
    expect(ids(allDrawables(lists))).toEqual(['p', 'c']);
  });

  it('a loaded item without a numeric zIndex counts as 0', () => {
    const broken = { ...penAt('p', 0), zIndex: undefined as unknown as number };
    const lists = { ...emptyLists(), shapes: [shapeAt('s', 1)], penStrokes: [broken] };
    expect(ids(allDrawables(lists))).toEqual(['p', 's']);
    expect(nextZIndexCounter([broken])).toBe(1);
  });
});

describe('ids and counters', () => {
  it('makes "drawable_" + counter + "_" + ms', () => {
    expect(makeItemId(7, 1718000000000)).toBe('drawable_7_1718000000000');
  });

  it.each([
    { ids: [], expected: 1 },
    { ids: ['drawable_41_1700000000000', 'drawable_7_1700000001000_split_0'], expected: 42 },
    { ids: ['shape-9', 'drawable_x_1', 'spotlight-1-2'], expected: 1 },
    { ids: ['drawable_3_1_split_0_split_1'], expected: 4 },
  ])('recovers the id counter from $ids', ({ ids: given, expected }) => {
    expect(nextIdCounter(given.map((id) => ({ id })))).toBe(expected);
  });

  it.each([
    { z: [], expected: 1 },
    { z: [4, 9, 2], expected: 10 },
    { z: [-3, -1.5], expected: -1 },
    { z: [2.5], expected: 3 },
  ])('recovers the zIndex counter from $z', ({ z, expected }) => {
    expect(nextZIndexCounter(z.map((zIndex) => ({ zIndex })))).toBe(expected);
  });
});

describe('type tests and shape creation', () => {
  it('takes unknown tags for shapes; only the editor side excludes screenshot images', () => {
    const unknown = { ...shapeAt('u', 1), type: 'hexagram' };
    const attachment = { ...shapeAt('a', 1), type: 'screenshot-image' } as unknown as Drawable;
    expect(isShapeItem(unknown)).toBe(true);
    expect(isShapeItem(attachment)).toBe(false);
    expect(isWhiteboardShapeItem(attachment)).toBe(true);
    expect(isShapeItem(penAt('p', 1))).toBe(false);
  });

  it('copies nested style records so the defaults are never shared', () => {
    const shape = createShapeFromDefaults(defaultShapeStyle, 1, 2, 30, 40);
    expect(shape).toMatchObject({ type: 'rectangle', x: 1, y: 2, width: 30, height: 40, rotation: 0, opacity: 20 });
    expect(shape.fill).toEqual(defaultShapeStyle.fill);
    expect(shape.fill).not.toBe(defaultShapeStyle.fill);
    expect(shape.border.fill).not.toBe(defaultShapeStyle.border.fill);
  });
});

describe('spotlight and zoom ids', () => {
  it('numbers spotlights per window and tags zooms with base-36 characters', async () => {
    const { makeSpotlightId, makeZoomId } = await import('./ids');
    const first = makeSpotlightId(5);
    const second = makeSpotlightId(5);
    expect(Number(second.split('-')[2])).toBe(Number(first.split('-')[2]) + 1);
    expect(first).toMatch(/^spotlight-5-\d+$/);
    expect(makeZoomId(9, () => 0.999)).toBe('zoom_zzzzzzz_9');
    expect(makeZoomId(9)).toMatch(/^zoom_[0-9a-z]{7}_9$/);
  });
});
