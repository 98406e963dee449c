import { describe, expect, it } from 'vitest';
import { arrowAt, shapeAt } from '../model/testing';
import { lineEndRadius } from './decorations';
import { applyDragOverride } from './dragOverride';
import { imageLevel, isComplexShape } from './scene';
import { shapeBitmapBox } from './shapeBitmapCache';
import type { RenderState } from './types';
import { computeViewport } from './viewport';

const state = (over: Partial<RenderState>): RenderState => ({
  width: 800,
  height: 600,
  displayWidth: 800,
  displayHeight: 600,
  allDrawables: [],
  ...over,
});

describe('decoration sizes stay the same on screen', () => {
  it.each([
    [1, 8],
    [4, 10],
    [0.5, 5.66],
    [2, 10],
  ])('line end dots at s = %f are %f screen pixels', (s, screen) => {
    expect(lineEndRadius(s) * s).toBeCloseTo(screen, 2);
  });
});

describe('viewport', () => {
  it('keeps the buffer within 150,000,000 device pixels by lowering the device factor', () => {
    const v = computeViewport(
      state({
        displayWidth: 10000,
        displayHeight: 10000,
        viewTransform: { effectiveScale: 1, offsetX: 0, offsetY: 0 },
      }),
      2,
    );
    expect(v.bufferWidth * v.bufferHeight).toBeLessThanOrEqual(150_000_000 * 1.001);
    expect(v.f).toBeLessThan(2);
    expect(computeViewport(state({ viewTransform: { effectiveScale: 1, offsetX: 0, offsetY: 0 } }), 2).f).toBe(2);
  });

  it('culls with a margin of 200 screen pixels around the camera view', () => {
    const v = computeViewport(state({ viewTransform: { effectiveScale: 2, offsetX: -100, offsetY: 40 } }), 1);
    expect(v.visible).toEqual({ x: 50 - 100, y: -20 - 100, width: 400 + 200, height: 300 + 200 });
    expect(computeViewport(state({}), 1).visible).toBeNull();
  });
});

describe('shape bitmaps', () => {
  it.each([
    [{}, false],
    [{ rotation: 15 }, true],
    [{ border: { width: 2, type: 'dashed', roundness: 0, fill: { type: 'solid', color: '#000000' } } }, true],
    [{ fill: { type: 'gradient', color: '#000000' } }, true],
  ])('%o is complex: %s', (over, complex) => {
    expect(isComplexShape(shapeAt('s', 1, over as never))).toBe(complex);
  });

  it('grows the box by half the border plus one and turns it', () => {
    const plain = shapeBitmapBox(
      shapeAt('s', 1, {
        x: 0,
        y: 0,
        width: 100,
        height: 50,
        border: { width: 4, type: 'solid', roundness: 0, fill: { type: 'solid', color: '#000000' } },
      }),
    );
    expect(plain).toEqual({ x: -3, y: -3, width: 106, height: 56 });
    const turned = shapeBitmapBox(
      shapeAt('s', 1, {
        x: 0,
        y: 0,
        width: 100,
        height: 50,
        rotation: 90,
        border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'solid', color: '#000000' } },
      }),
    );
    expect(turned?.width).toBeCloseTo(52);
    expect(turned?.height).toBeCloseTo(102);
    expect(
      shapeBitmapBox(
        shapeAt('s', 1, {
          width: -2,
          height: 0,
          border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'solid', color: '#000000' } },
        }),
      ),
    ).toBeNull();
  });
});

describe('drag override', () => {
  it('replaces moved items in every list and re-attaches connectors of moved shapes only', () => {
    const a = shapeAt('a', 1, { x: 0, y: 0, width: 50, height: 50 });
    const b = shapeAt('b', 2, { x: 200, y: 0, width: 50, height: 50 });
    const linked = arrowAt('l', 3, {
      startX: 50,
      startY: 25,
      endX: 200,
      endY: 25,
      sourceShapeId: 'a',
      sourcePort: 'e',
      targetShapeId: 'b',
      targetPort: 'w',
    });
    const free = arrowAt('f', 4);
    const s = state({ allDrawables: [a, b, linked, free], shapes: [a, b], selectedArrowStroke: linked });
    const out = applyDragOverride(s, new Map([['b', { ...b, y: 100 }]]));
    const moved = out.allDrawables.find((d) => d.id === 'l') as typeof linked;
    expect([moved.startY, moved.endY]).toEqual([25, 125]);
    expect(out.allDrawables.find((d) => d.id === 'f')).toBe(free);
    expect(out.shapes?.[1].y).toBe(100);
    expect(out.selectedArrowStroke).toBe(moved);
    expect(s.allDrawables[2]).toBe(linked);
  });
});

describe('the level of detail a picture is drawn from', () => {
  it.each([
    ['shown at full size: the picture itself', 1920, 1080, 1920, 1080, 0],
    ['shown larger: the picture itself', 1920, 1080, 3840, 2160, 0],
    ['shown a little smaller: still the picture itself', 1920, 1080, 1000, 560, 0],
    ['a full-HD picture in a 480 × 270 box: a quarter', 1920, 1080, 480, 270, 2],
    ['just under a quarter: an eighth would have too few pixels', 1920, 1080, 479, 269, 2],
    ['the narrower side decides, so no side has too few pixels', 1920, 1080, 480, 1080, 0],
    ['a speck: never finer than the last level', 3840, 2160, 1, 1, 6],
    ['a box of no size', 100, 100, 0, 0, 6],
  ])('%s', (_name, w, h, shownW, shownH, level) => {
    expect(imageLevel(w, h, shownW, shownH)).toBe(level);
    // A level never has fewer pixels than shown, unless the speck rule caps it.
    if (level < 6) expect(w / 2 ** level).toBeGreaterThanOrEqual(Math.min(shownW, w));
  });
});
