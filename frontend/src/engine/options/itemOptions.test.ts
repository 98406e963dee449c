import { describe, expect, it } from 'vitest';
import { getPortOf } from '../connectors/ports';
import { box, line, testStore } from '../store/testing';
import {
  canClearBorder,
  canClearFill,
  changeShapeType,
  colourText,
  flippedLineCaps,
  parseColourText,
  paletteFill,
  shapeOptionValues,
  shapeTypePatch,
  stepBorderWidth,
  subPanelSide,
  swappedArrowSides,
  swappedLineEnds,
} from './itemOptions';
import { paleSwatchBorder } from '../../theme/palette';

describe('shape options', () => {
  it.each([
    [{ x: 0, y: 0, width: 200, height: 100 }, 'circle', { type: 'circle', x: 50, y: 0, width: 100, height: 100 }],
    [{ x: 0, y: 0, width: 100, height: 100.4 }, 'triangle', { type: 'triangle' }],
    [{ x: 0, y: 0, width: 200, height: 100 }, 'rectangle', { type: 'rectangle' }],
  ])('%j to %s', (shape, type, patch) => {
    expect(shapeTypePatch(shape, type)).toEqual(patch);
  });

  it('re-routes the connectors in the same undo step, so redo brings them back at the new ports', () => {
    const store = testStore('whiteboard');
    const a = store.addShape(box(0, 0, 200, 100));
    const b = store.addShape(box(500, 0, 100, 100));
    const from = getPortOf(store.getState().shapes[0], 'e')!;
    const to = getPortOf(store.getState().shapes[1], 'w')!;
    store.addArrowStroke({
      ...line(),
      type: 'arrow',
      headType: 'triangle',
      startX: from.x,
      startY: from.y,
      endX: to.x,
      endY: to.y,
      sourceShapeId: a,
      sourcePort: 'e',
      targetShapeId: b,
      targetPort: 'w',
    } as never);
    changeShapeType(store, a, 'circle');
    const moved = store.getState().arrowStrokes[0];
    expect(moved.startX).toBeCloseTo(150, 6);
    store.undo();
    expect(store.getState().arrowStrokes[0].startX).toBeCloseTo(200, 6);
    store.redo();
    expect(store.getState().shapes[0].type).toBe('circle');
    expect(store.getState().arrowStrokes[0].startX).toBeCloseTo(150, 6);
    expect(store.getState().defaults.type).toBe('circle');
  });

  it('keeps a fill or a border, and steps the border within 0..50', () => {
    const none = { type: 'transparent' } as never;
    const solid = { type: 'solid', color: '#000' } as never;
    expect(canClearBorder({ fill: none })).toBe(false);
    expect(canClearFill({ border: { width: 2, type: 'solid', roundness: 0, fill: solid } as never })).toBe(true);
    expect([stepBorderWidth(0, -1), stepBorderWidth(50, 1), stepBorderWidth(3, 1)]).toEqual([0, 50, 4]);
  });
});

describe('shape bar layout and values', () => {
  // Needs: radius 76, border 472, fill 444, each plus 16; the bar counts as 44 high below.
  it.each([
    ['radius', 92, 1000, 'above'],
    ['radius', 91, 1000, 'below'],
    ['border', 300, 1000, 'below'],
    ['border', 488, 1000, 'above'],
    ['fill', 459, 1000, 'below'],
    ['fill', 460, 1000, 'above'],
    // Neither side has room: the side with more room, above on a tie.
    ['border', 330, 700, 'above'],
    ['border', 250, 700, 'below'],
    ['fill', 300, 644, 'above'],
  ] as const)('%s panel under a bar at %i in a %i px window opens %s', (panel, top, height, side) => {
    expect(subPanelSide(panel, top, height)).toBe(side);
  });

  it('the editor stands in plain values for what a record lacks; the whiteboard reads it as it is', () => {
    const bare = { ...box(0, 0), border: undefined, fill: undefined, opacity: undefined } as never;
    expect(shapeOptionValues(bare, true)).toEqual({
      border: { width: 2, type: 'solid', roundness: 0, fill: { type: 'solid', color: '#000000' } },
      fill: { type: 'transparent', color: 'transparent' },
      opacity: 30,
    });
    const partial = { ...box(0, 0), border: { width: 7 }, opacity: 0 } as never;
    expect(shapeOptionValues(partial, true)).toMatchObject({ border: { width: 7, type: 'solid' }, opacity: 0 });
    expect(shapeOptionValues(partial, false).border).toEqual({ width: 7 });
  });

  it('a palette colour drops any gradient; no colour is transparent', () => {
    expect(paletteFill('#0561A6')).toEqual({ type: 'solid', color: '#0561A6', gradient: undefined });
    expect(paletteFill('transparent').type).toBe('transparent');
  });

  it.each([
    ['transparent', '#E9E9E9'],
    ['#FFFFFF', '#E9E9E9'],
    ['#F9F9EB', '#D8D8B1'],
    ['#FFF0F0', '#FEBBBE'],
    ['#D8D8B1', undefined],
    ['#1F1F20', undefined],
  ])('swatch %s has border %s', (colour, border) => {
    expect(paleSwatchBorder(colour)).toBe(border);
  });
});

describe('arrow and line options', () => {
  it('the colour text carries the opacity as two more hex digits; bad text is black', () => {
    expect(colourText('#ff0000', 50)).toBe('#FF000080');
    expect(colourText('#00ff00', 100)).toBe('#00FF00');
    expect(parseColourText('#00FF0040')).toEqual({ color: '#00FF00', opacity: 25 });
    expect(parseColourText('abcdef')).toEqual({ color: '#ABCDEF', opacity: 100 });
    expect(parseColourText('#12345')).toEqual({ color: '#000000', opacity: 100 });
  });

  it('swapping a connector from A east to B west gives B west to A east', () => {
    const patch = swappedArrowSides({
      ...line(),
      type: 'arrow',
      id: 'x',
      zIndex: 1,
      headType: 'triangle',
      startX: 1,
      startY: 2,
      endX: 3,
      endY: 4,
      sourceShapeId: 'A',
      sourcePort: 'e',
      targetShapeId: 'B',
      targetPort: 'w',
    } as never);
    expect(patch).toEqual({
      startX: 3,
      startY: 4,
      endX: 1,
      endY: 2,
      sourceShapeId: 'B',
      sourcePort: 'w',
      targetShapeId: 'A',
      targetPort: 'e',
    });
  });

  it('swapping a line exchanges its ends and leaves its caps', () => {
    const patch = swappedLineEnds({ ...line(), id: 'l', zIndex: 1, startY: 5, endCap: 'arrow' } as never);
    expect(patch).toEqual({ startX: 50, startY: 0, endX: 0, endY: 5 });
  });

  it('flipping a line exchanges its caps and leaves its points', () => {
    expect(flippedLineCaps({ ...line(), id: 'l', zIndex: 1, endCap: 'arrow' } as never)).toEqual({
      startCap: 'arrow',
      endCap: 'none',
    });
  });
});
