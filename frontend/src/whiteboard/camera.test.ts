import { describe, expect, it } from 'vitest';
import {
  afterResize,
  applyWheel,
  type CameraView,
  INITIAL_VIEW,
  normaliseWheel,
  screenToWorld,
  viewportGrowth,
  viewTransformOf,
  worldToScreen,
  zoomAbout,
  zoomStep,
} from './camera';

const vp = { width: 800, height: 600 };

describe('whiteboard camera', () => {
  it.each([
    [{ zoom: 1, panX: 0, panY: 0 }, 0, 0],
    [{ zoom: 2.5, panX: -130, panY: 44 }, 123.4, -56.7],
    [{ zoom: 0.1, panX: 9000, panY: -7000 }, -1e5, 3],
  ])('screen and world round-trip at %j', (view, wx, wy) => {
    const s = worldToScreen(view, vp, wx, wy);
    const w = screenToWorld(view, vp, s.x, s.y);
    expect(w.x).toBeCloseTo(wx, 6);
    expect(w.y).toBeCloseTo(wy, 6);
  });

  it('puts the world origin mid-viewport with zero pan', () => {
    expect(viewTransformOf(INITIAL_VIEW, vp)).toEqual({ effectiveScale: 1, offsetX: 400, offsetY: 300 });
  });

  it.each([
    [1, -100, 1.3],
    [1, 100, 0.7],
    [4.9, -1000, 5],
    [0.2, 5000, 0.1],
  ])(
    'Ctrl+wheel from zoom %f by deltaY %i reaches %f and keeps the point under the pointer',
    (zoom, deltaY, expected) => {
      const view = { zoom, panX: 37, panY: -12 };
      const before = screenToWorld(view, vp, 610, 95);
      const next = applyWheel(view, vp, { deltaX: 0, deltaY, ctrlKey: true }, 610, 95);
      expect(next.zoom).toBeCloseTo(expected, 9);
      const after = screenToWorld(next, vp, 610, 95);
      expect(after.x).toBeCloseTo(before.x, 6);
      expect(after.y).toBeCloseTo(before.y, 6);
    },
  );

  it('at zoom 5 a further zoom-in changes nothing; the plain wheel pans', () => {
    const top = zoomAbout(INITIAL_VIEW, vp, 100, 100, 5);
    expect(zoomAbout(top, vp, 100, 100, 6)).toEqual(top);
    expect(applyWheel(INITIAL_VIEW, vp, { deltaX: 10, deltaY: -20 }, 0, 0)).toEqual({ zoom: 1, panX: -10, panY: 20 });
  });

  it('steps add and take 0.15 about the centre', () => {
    expect(zoomStep(INITIAL_VIEW, vp, 'in').zoom).toBeCloseTo(1.15, 9);
    expect(zoomStep({ zoom: 0.2, panX: 0, panY: 0 }, vp, 'out').zoom).toBeCloseTo(0.1, 9);
  });

  it.each([
    ['a panned view at 100 % stays as it is', { zoom: 1, panX: 640, panY: 300 }, { zoom: 1, panX: 640, panY: 300 }],
    ['zoom 3 goes to 100 % about the centre', { zoom: 3, panX: 60, panY: -30 }, { zoom: 1, panX: 20, panY: -10 }],
    ['zoom 0.5 goes to 100 % about the centre', { zoom: 0.5, panX: 100, panY: 0 }, { zoom: 1, panX: 200, panY: 0 }],
    ['the start view stays', INITIAL_VIEW, INITIAL_VIEW],
  ])('reset: %s', (_name, view, expected) => {
    const got = zoomStep(view, vp, 'reset');
    expect(got.zoom).toBe(expected.zoom);
    expect(got.panX).toBeCloseTo(expected.panX, 9);
    expect(got.panY).toBeCloseTo(expected.panY, 9);
    // The world point in the middle of the viewport is still there.
    const mid = (v: CameraView) => screenToWorld(v, vp, vp.width / 2, vp.height / 2);
    expect(mid(got).x).toBeCloseTo(mid(view).x, 9);
    expect(mid(got).y).toBeCloseTo(mid(view).y, 9);
  });

  it('growing the viewport by 200 in width shifts panX by -100 and leaves items in place on screen', () => {
    const view = { zoom: 1.5, panX: 20, panY: 0 };
    const before = worldToScreen(view, vp, 10, 10);
    const next = afterResize(view, 200, 0);
    expect(next.panX).toBe(-80);
    expect(worldToScreen(next, { width: 1000, height: 600 }, 10, 10)).toEqual(before);
  });

  // Sizes measured in order, each [width, height, veiled]; the pan the growth rule ends with.
  it.each<[string, [number, number, boolean][], [number, number]]>([
    ['the first size shown only records it', [[1920, 1048, false]], [0, 0]],
    [
      'growth once shown moves the pan by half of it',
      [
        [1000, 600, false],
        [1200, 700, false],
      ],
      [-100, -50],
    ],
    [
      'sizes behind the veil neither move the drawing nor become the base',
      [
        [630, 122, true],
        [640, 480, true],
        [1920, 1048, false],
      ],
      [0, 0],
    ],
  ])('%s', (_, sizes, [panX, panY]) => {
    let base: { width: number; height: number } | null = null;
    let view: CameraView = { zoom: 1, panX: 0, panY: 0 };
    for (const [width, height, veiled] of sizes) {
      const growth = viewportGrowth(base, { width, height }, veiled);
      base = growth.base;
      view = afterResize(view, growth.dw, growth.dh);
    }
    expect([view.panX, view.panY]).toEqual([panX, panY]);
  });
});

describe('the wheel notch', () => {
  it.each([
    [
      'a notch down in WebKitGTK (more than 100 pixels)',
      { deltaX: 0, deltaY: 140, deltaMode: 0, wheelDeltaY: -120 },
      100,
    ],
    ['a notch up in WebKitGTK', { deltaX: 0, deltaY: -140, deltaMode: 0, wheelDeltaY: 120 }, -100],
    ['two notches in one event', { deltaX: 0, deltaY: 280, deltaMode: 0, wheelDeltaY: -240 }, 200],
    ['a notch of exactly 100 pixels', { deltaX: 0, deltaY: 100, deltaMode: 0, wheelDeltaY: -120 }, 100],
    ["a touchpad's fine step stays", { deltaX: 0, deltaY: 7.5, deltaMode: 0, wheelDeltaY: -9 }, 7.5],
    ['a step smaller than its notch stays', { deltaX: 0, deltaY: 60, deltaMode: 0, wheelDeltaY: -120 }, 60],
    ['pixels without the legacy delta stay', { deltaX: 0, deltaY: 53, deltaMode: 0 }, 53],
    ['three lines are a notch', { deltaX: 0, deltaY: 3, deltaMode: 1 }, 100],
    ['a page counts as a notch', { deltaX: 0, deltaY: -1, deltaMode: 2 }, -100],
  ])('%s: deltaY %j', (_name, raw, deltaY) => {
    expect(normaliseWheel(raw).deltaY).toBeCloseTo(deltaY, 9);
  });

  it('sideways notches are normalised the same way', () => {
    expect(normaliseWheel({ deltaX: -150, deltaY: 0, deltaMode: 0, wheelDeltaX: 120, wheelDeltaY: 0 })).toEqual({
      deltaX: -100,
      deltaY: 0,
    });
  });

  it('three notches out from 149 % zoom out by 30 % each', () => {
    let view: CameraView = { zoom: 1.49, panX: 0, panY: 0 };
    const notch = normaliseWheel({ deltaX: 0, deltaY: 140, deltaMode: 0, wheelDeltaY: -120 });
    for (let i = 0; i < 3; i++) view = applyWheel(view, vp, { ...notch, ctrlKey: true }, 400, 300);
    expect(view.zoom).toBeCloseTo(1.49 * 0.7 ** 3, 9);
  });
});
