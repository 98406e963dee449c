import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { EffectRegion, HighlighterStroke, LineStroke, WhiteboardImage } from '../model';
import { allDrawables } from '../model';
import { arrowAt, emptyLists, penAt, shapeAt, textAt } from '../model/testing';
import { setMeasureContext } from '../geometry/measure';
import {
  getImageHandleAt,
  getResizeHandleAt,
  getRotationHandlePosition,
  getTextHandleAt,
  hitRotationHandle,
  axisLock,
} from './handles';
import { getItemAtPoint, marqueeSelect, syncSpatialHash } from '../kinds';
import {
  hitArrow,
  hitHighlighterStroke,
  hitImage,
  hitLine,
  hitPenStroke,
  hitTestShape,
  hitTextItem,
  lineEndAt,
} from './itemHits';
import { SpatialHash } from './spatialHash';

// Ten units per character keeps text boxes predictable without a canvas.
beforeAll(() => setMeasureContext({ font: '', measureText: (t: string) => ({ width: t.length * 10 }) as TextMetrics }));
afterAll(() => setMeasureContext(null));

const pt = (x: number, y: number) => ({ x, y, pressure: 0.5, timestamp: 0 });

describe('shape hits', () => {
  const box = { x: 0, y: 0, width: 100, height: 80 };
  it.each([
    ['rectangle', 100, 80, true],
    ['rectangle', 101, 40, false],
    ['circle', 50, 0, true],
    ['circle', 5, 5, false],
    ['triangle', 50, 0, true],
    ['triangle', 5, 10, false],
    ['diamond', 50, 0, true],
    ['diamond', 100, 40, true],
    ['diamond', 0, 40, true],
    ['diamond', 50, 80, true],
    ['diamond', 90, 10, false],
    // The hexagon is hit where it is drawn: its vertical sides lie on the box's left and right.
    ['polygon', 1, 40, true],
    ['polygon', 99, 40, true],
    ['polygon', 50, 0, true],
    ['polygon', 3, 3, false],
    ['sticky-note', 100, 0, true],
    ['mystery', 50, 40, false],
  ])('%s at (%d, %d) -> %s', (type, x, y, expected) => {
    expect(hitTestShape(x, y, shapeAt('s', 1, { ...box, type }))).toBe(expected);
  });

  it('gives a flat circle no hits', () => {
    expect(hitTestShape(0, 0, shapeAt('s', 1, { type: 'circle', x: 0, y: 0, width: 0, height: 50 }))).toBe(false);
  });

  it('turns the point back by the rotation', () => {
    const tall = shapeAt('s', 1, { type: 'rectangle', x: 0, y: 0, width: 100, height: 20, rotation: 90 });
    expect(hitTestShape(50, 50, tall)).toBe(true);
    expect(hitTestShape(90, 10, tall)).toBe(false);
  });

  it('hits callouts only on the whiteboard, with the fallback size when unmeasured', () => {
    const callout = shapeAt('c', 1, { type: 'callout', x: 0, y: 0, width: 0, height: 0 });
    expect(hitTestShape(150, 30, callout, 'whiteboard')).toBe(true);
    expect(hitTestShape(150, 30, callout, 'editor')).toBe(false);
  });
});

describe('stroke hits at several view scales', () => {
  const pen = penAt('p', 1, { points: [pt(0, 0), pt(100, 0)], width: 4 });
  it.each([
    [1, 12, true],
    [1, 12.5, false],
    [4, 4.5, true],
    [4, 4.6, false],
  ])('pen at scale %d, %d units off -> %s', (s, off, expected) => {
    expect(hitPenStroke(50, off, pen, 10 / s)).toBe(expected);
  });

  it('hits a one-point pen stroke around its dot, and turns the point for rotated strokes', () => {
    expect(hitPenStroke(3, 0, penAt('p', 1, { points: [pt(0, 0)], width: 4 }), 1)).toBe(true);
    expect(hitPenStroke(0, 0, penAt('p', 1, { points: [] }), 10)).toBe(false);
    const turned = penAt('p', 1, { points: [pt(0, 0), pt(100, 0)], width: 2, rotation: 90 });
    expect(hitPenStroke(50, -40, turned, 2)).toBe(true);
    expect(hitPenStroke(90, 0, turned, 2)).toBe(false);
  });

  it('hits highlighters, lines, arrow shafts and arrow heads within tolerance', () => {
    const highlighter = {
      type: 'highlighter',
      points: [pt(0, 0), pt(0, 100)],
      width: 12,
    } as unknown as HighlighterStroke;
    expect(hitHighlighterStroke(15, 50, highlighter, 10)).toBe(true);
    expect(hitHighlighterStroke(17, 50, highlighter, 10)).toBe(false);
    const line = { type: 'line', startX: 0, startY: 0, endX: 100, endY: 0, width: 4 } as LineStroke;
    expect(hitLine(50, 4.5, line, 10 / 4)).toBe(true);
    expect(hitLine(50, 5, line, 10 / 4)).toBe(false);
    const arrow = arrowAt('a', 1, { headType: 'standard', width: 5 });
    // Head length for width 5 is 25; reach around the tip is 25 + t.
    expect(hitArrow(100, 30, arrow, 5)).toBe(true);
    expect(hitArrow(100, 31, arrow, 5)).toBe(false);
    const elbow = arrowAt('e', 1, {
      routeType: 'elbow',
      startX: 0,
      startY: 0,
      endX: 200,
      endY: 100,
      sourcePort: 'e',
      targetPort: 'w',
    });
    expect(hitArrow(100, 50, elbow, 1)).toBe(true);
    expect(hitArrow(60, 50, elbow, 1)).toBe(false);
  });

  it('finds the start before the end of a line', () => {
    const tiny = { startX: 0, startY: 0, endX: 5, endY: 0 };
    expect(lineEndAt(3, 0, tiny, 12)).toBe('start');
    expect(lineEndAt(16, 0, tiny, 12)).toBe('end');
    expect(lineEndAt(50, 0, tiny, 12)).toBe(null);
  });
});

describe('text and image hits', () => {
  it('hits every line of a multi-line text item', () => {
    const text = textAt('t', 1, { text: 'ab\nlonger line', x: 0, y: 24, fontSize: 20 });
    // Two lines of 24 units, the box starting 19.2 above the first baseline.
    expect(hitTextItem(100, 50, text)).toBe(true);
    expect(hitTextItem(100, 53, text)).toBe(false);
  });

  it('hits a rotated image where it is drawn', () => {
    const image = {
      type: 'image',
      x: 0,
      y: 0,
      width: 200,
      height: 20,
      rotation: 90,
      opacity: 100,
      dataUrl: '',
    } as unknown as WhiteboardImage;
    expect(hitImage(100, 90, image)).toBe(true);
    expect(hitImage(190, 10, image)).toBe(false);
  });
});

describe('handles', () => {
  const shape = shapeAt('s', 1, { x: 100, y: 100, width: 200, height: 100 });

  it.each([
    [1, 100 - 20.5, 'n'],
    [4, 100 - 20.5 / 4, 'n'],
    [4, 100 - 20.5, null],
  ])('at scale %d the n side handle is hit at y %d -> %s', (s, y, expected) => {
    expect(getResizeHandleAt(200, y, shape, s)).toBe(expected);
  });

  it('sizes corner hit boxes by the view scale', () => {
    expect(getResizeHandleAt(124, 124, shape, 1)).toBe('nw');
    expect(getResizeHandleAt(106, 106, shape, 4)).toBe('nw');
    expect(getResizeHandleAt(107, 107, shape, 4)).toBe(null);
  });

  it('falls back to the nearest side within 10/s', () => {
    expect(getResizeHandleAt(150, 108, shape, 1)).toBe('n');
    expect(getResizeHandleAt(150, 195, shape, 1)).toBe('s');
    expect(getResizeHandleAt(150, 150, shape, 1)).toBe(null);
    expect(getResizeHandleAt(103, 150, shape, 4)).toBe(null);
  });

  it('turns handles with the shape', () => {
    const turned = { ...shape, rotation: 90 };
    // The n side handle of a shape turned a quarter clockwise lies to the right of the centre.
    expect(getResizeHandleAt(200 + 50 + 20.5, 150, turned, 1)).toBe('n');
  });

  it('places text handles 15/s out and image handles on the box', () => {
    const text = textAt('t', 1, { text: 'abcd', x: 0, y: 20, fontSize: 10 });
    expect(getTextHandleAt(20, 8 - 15 / 2, text, 2)).toBe('n');
    const image = { x: 0, y: 0, width: 100, height: 100, rotation: 0 } as WhiteboardImage;
    expect(getImageHandleAt(100, 50, image, 1)).toBe('e');
  });

  it('places rotation icons and only for free arrows', () => {
    expect(getRotationHandlePosition(shape, 1)).toEqual({ x: 71, y: 229 });
    expect(hitRotationHandle(92.75 + 4, 207.25 - 4, shape, 4)).toBe(true);
    expect(hitRotationHandle(92.75 + 5, 207.25, shape, 4)).toBe(false);
    expect(getRotationHandlePosition(arrowAt('a', 1), 2)).toEqual({ x: 32, y: 18 });
    expect(getRotationHandlePosition(arrowAt('a', 1, { targetShapeId: 's' }), 2)).toBe(null);
  });

  it('locks a drag to its dominant axis', () => {
    expect(axisLock({ x: 0, y: 0 }, { x: 5, y: 5 })).toEqual({ axis: 'horizontal', point: { x: 5, y: 0 } });
    expect(axisLock({ x: 0, y: 0 }, { x: 2, y: -5 })).toEqual({ axis: 'vertical', point: { x: 0, y: -5 } });
  });
});

describe('getItemAtPoint', () => {
  const lists = () => {
    const l = emptyLists();
    l.shapes = [
      shapeAt('below', 1, { x: 0, y: 0, width: 100, height: 100 }),
      shapeAt('turned', 3, { x: 500, y: 500, width: 100, height: 100, rotation: 45 }),
    ];
    l.penStrokes = [penAt('pen', 2, { points: [pt(0, 50), pt(100, 50)] })];
    l.effectRegions = [
      { id: 'fx', zIndex: 9, type: 'effect', points: [pt(300, 300)], strokeWidth: 30 } as unknown as EffectRegion,
    ];
    return l;
  };

  it('returns the topmost hit, with or without an index', () => {
    const drawables = allDrawables(lists());
    const index = new SpatialHash();
    for (const idx of [null, index]) {
      expect(
        getItemAtPoint(50, 50, { drawables, index: idx, viewScale: 1, tool: 'select', surface: 'editor' })?.item.id,
      ).toBe('pen');
      expect(
        getItemAtPoint(50, 10, { drawables, index: idx, viewScale: 1, tool: 'select', surface: 'editor' })?.kind,
      ).toBe('shape');
      syncSpatialHash(index, drawables);
    }
  });

  it('finds the corner of a turned shape outside its unrotated box while the index is populated', () => {
    const drawables = allDrawables(lists());
    const index = new SpatialHash();
    syncSpatialHash(index, drawables);
    const corner = 550 + 50 * Math.SQRT2 - 1;
    expect(
      getItemAtPoint(corner, 550, { drawables, index, viewScale: 1, tool: 'select', surface: 'editor' })?.item.id,
    ).toBe('turned');
  });

  it('hits effect regions only with the select tool', () => {
    const drawables = allDrawables(lists());
    expect(getItemAtPoint(300, 300, { drawables, viewScale: 1, tool: 'select', surface: 'editor' })?.kind).toBe(
      'effect',
    );
    expect(getItemAtPoint(300, 300, { drawables, viewScale: 1, tool: 'pen', surface: 'editor' })).toBe(null);
  });

  it('drops removed ids from the index on the next sync', () => {
    const l = lists();
    const index = new SpatialHash();
    syncSpatialHash(index, allDrawables(l));
    expect(index.size).toBe(4);
    syncSpatialHash(index, allDrawables({ ...l, penStrokes: [] }));
    expect(index.has('pen')).toBe(false);
  });
});

describe('marquee', () => {
  const drawables = allDrawables({
    ...emptyLists(),
    shapes: [shapeAt('s', 1, { x: 10, y: 10, width: 20, height: 20 })],
  });
  it('selects nothing at 5 x 5 and what it touches at 6 x 1', () => {
    expect(marqueeSelect({ x: 8, y: 8, width: 5, height: 5 }, drawables).items).toEqual([]);
    expect(marqueeSelect({ x: 30, y: 30, width: 6, height: 1 }, drawables).items.map((i) => i.id)).toEqual(['s']);
    expect(marqueeSelect({ x: 36, y: 30, width: -6, height: -1 }, drawables).items.map((i) => i.id)).toEqual(['s']);
  });
});
