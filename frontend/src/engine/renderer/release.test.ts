// A surface that is left gives its off-screen pixels back at once instead of when the collector
// happens to run: every canvas the renderer's caches made is 0 × 0 after `detach`.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { shapeAt } from '../model/testing';
import { drawThroughScratch } from '../render/scratch';
import { CanvasRenderer } from './CanvasRenderer';
import { ShapeBitmapCache } from './shapeBitmapCache';

const made: FakeCanvas[] = [];

// A context that accepts every drawing call; only the transform is read back.
const context = (canvas: FakeCanvas) =>
  new Proxy(
    { canvas, getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }) },
    { get: (target, key) => (key in target ? target[key as keyof typeof target] : () => undefined) },
  );

class FakeCanvas {
  constructor(
    public width: number,
    public height: number,
  ) {
    made.push(this);
  }
  getContext() {
    return context(this);
  }
}

beforeEach(() => {
  made.length = 0;
  vi.stubGlobal('OffscreenCanvas', FakeCanvas);
  // Shapes are outlined as paths; the fake context takes them like any other argument.
  vi.stubGlobal(
    'Path2D',
    class {
      rect() {}
      moveTo() {}
      lineTo() {}
      closePath() {}
      arc() {}
      ellipse() {}
      roundRect() {}
      bezierCurveTo() {}
      quadraticCurveTo() {}
      addPath() {}
    },
  );
});
afterEach(() => vi.unstubAllGlobals());

const target = () => context(new FakeCanvas(400, 300)) as unknown as CanvasRenderingContext2D;

describe('leaving a surface releases its canvases', () => {
  it('empties the bitmaps of the shape cache and keeps none of them', () => {
    const cache = new ShapeBitmapCache();
    const shapes = [shapeAt('a', 1), shapeAt('b', 2, { x: 300, width: 500 })];
    const bitmaps = shapes.map((s) => cache.getOrBuild(s, 1, 1)!.canvas as unknown as FakeCanvas);
    expect(bitmaps.every((c) => c.width > 0 && c.height > 0)).toBe(true);
    cache.clear();
    expect(bitmaps.map((c) => [c.width, c.height])).toEqual([
      [0, 0],
      [0, 0],
    ]);
    expect(cache.bytesUsed).toBe(0);
  });

  it('gives back the shared scratch area on detach and makes a new one when drawn through again', () => {
    expect(drawThroughScratch(target(), { x: 0, y: 0, width: 320, height: 200 }, 0.5, () => undefined)).toBe(true);
    const scratch = made.find((c) => c.width === 320 && c.height === 200)!;
    expect(scratch).toBeDefined();
    const renderer = new CanvasRenderer({ shapeCache: new ShapeBitmapCache() });
    renderer.detach();
    expect([scratch.width, scratch.height]).toEqual([0, 0]);
    made.length = 0;
    drawThroughScratch(target(), { x: 0, y: 0, width: 50, height: 40 }, 1, () => undefined);
    expect(made.some((c) => c !== scratch && c.width === 50 && c.height === 40)).toBe(true);
  });

  it('detach empties the shape cache it was given', () => {
    const cache = new ShapeBitmapCache();
    const bitmap = cache.getOrBuild(shapeAt('a', 1), 1, 1)!.canvas as unknown as FakeCanvas;
    new CanvasRenderer({ shapeCache: cache }).detach();
    expect([bitmap.width, bitmap.height, cache.size]).toEqual([0, 0, 0]);
  });
});
