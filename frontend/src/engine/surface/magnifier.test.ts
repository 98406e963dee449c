import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Rect, ZoomInset } from '../model';
import { box, testStore } from '../store/testing';
import { surfaceDriver, type DriverOptions } from './driver';
import { Magnifier, type CaptureZoomRegion, type ZoomCapture } from './magnifier';

// Vitest runs without a canvas: insets are built on this stand-in, which notes what each draws
// from and can be told to have no 2D context.
interface Sample {
  source: unknown;
  rect: number[];
}
let samples: Sample[] = [];
let noContext = false;

class FakeCanvas {
  constructor(
    readonly width: number,
    readonly height: number,
  ) {}
  getContext() {
    if (noContext) return null;
    const noop = () => undefined;
    return {
      save: noop,
      restore: noop,
      beginPath: noop,
      roundRect: noop,
      fill: noop,
      clip: noop,
      stroke: noop,
      setLineDash: noop,
      drawImage: (source: unknown, ...args: number[]) => samples.push({ source, rect: args.slice(0, 4) }),
    };
  }
}

beforeEach(() => {
  samples = [];
  noContext = false;
  vi.stubGlobal('OffscreenCanvas', FakeCanvas);
});
afterEach(() => vi.unstubAllGlobals());

const settle = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

const SCENE = { canvas: { width: 1600 } as unknown as HTMLCanvasElement, displayWidth: 800 };
const SCREEN = { screen: true } as unknown as CanvasImageSource;

/** A capture that answers at once: the region's own image, or `answer` for every call. */
function screenCapture(answer?: (rect: Rect) => ZoomCapture | null) {
  const calls: Rect[] = [];
  const capture: CaptureZoomRegion = (rect) => {
    calls.push(rect);
    return Promise.resolve(
      answer ? answer(rect) : { source: SCREEN, sourceScale: 1.5, origin: { x: rect.x, y: rect.y } },
    );
  };
  return { calls, capture };
}

const editor = (options: DriverOptions = {}) =>
  surfaceDriver({ kind: 'editor', camera: null, tool: 'zoom-in', ...options });

const zoom = (id: string, displayRect: Rect, sourceRect: Rect = displayRect): ZoomInset => ({
  id,
  sourceRect,
  displayRect,
  bitmap: null,
});

const whole = { x: 0, y: 0, width: 800, height: 600 };

describe('a magnifier marquee', () => {
  it.each([
    { from: [100, 100], to: [111, 112], source: null },
    { from: [100, 100], to: [112, 111], source: null },
    { from: [100, 100], to: [112, 112], source: { x: 100, y: 100, width: 12, height: 12 } },
    { from: [112, 130], to: [100, 100], source: { x: 100, y: 100, width: 12, height: 30 } },
    { from: [-20, -20], to: [20, 30], source: { x: 0, y: 0, width: 20, height: 30 } },
    { from: [780, 10], to: [850, 40], source: { x: 780, y: 10, width: 20, height: 30 } },
    // 60 wide on the pointer's way, 10 once cut at the edge.
    { from: [790, 10], to: [850, 40], source: null },
  ])('from $from to $to magnifies $source', ({ from, to, source }) => {
    const d = editor({ sceneCanvas: SCENE }).drag(from as [number, number], to as [number, number]);
    expect(d.state().zooms.map((z) => z.sourceRect)).toEqual(source ? [source] : []);
  });

  it('without a screen capture makes a card of the scene canvas, centred on the area, as one undo step', () => {
    const d = editor({ sceneCanvas: SCENE, camera: { effectiveScale: 2, offsetX: 0, offsetY: 0 } });
    d.drag([600, 400], [800, 500]);
    const [inset] = d.state().zooms;
    expect(inset.sourceRect).toEqual({ x: 300, y: 200, width: 100, height: 50 });
    expect(inset.displayRect).toEqual({ x: 222, y: 147, width: 256, height: 156 });
    // Two device pixels per CSS pixel on a view at zoom 2: four scene pixels per canvas unit.
    expect(samples).toEqual([{ source: SCENE.canvas, rect: [1200, 800, 400, 200] }]);
    d.store.undo();
    expect(d.state().zooms).toHaveLength(0);
  });

  it('with a screen capture magnifies the captured region, then captures the whole surface again', async () => {
    const { calls, capture } = screenCapture();
    const d = editor({ captureZoomRegion: capture }).drag([300, 200], [400, 250]);
    expect(d.state().zooms).toHaveLength(0);
    await settle();
    const [inset] = d.state().zooms;
    expect(inset.displayRect).toEqual({ x: 245, y: 170, width: 210, height: 110 });
    expect(samples).toEqual([{ source: SCREEN, rect: [0, 0, 150, 75] }]);
    // Nothing is captured before the first inset: the surface started without any.
    expect(calls).toEqual([{ x: 300, y: 200, width: 100, height: 50 }, whole]);
  });

  it('with a capture of the whole surface (as the editor gives) magnifies what lies under the marquee', async () => {
    const { capture } = screenCapture(() => ({ source: SCREEN, sourceScale: 2, origin: { x: 0, y: 0 } }));
    const d = editor({ captureZoomRegion: capture }).drag([300, 200], [400, 250]);
    await settle();
    expect(d.state().zooms).toHaveLength(1);
    expect(samples[0]).toEqual({ source: SCREEN, rect: [600, 400, 200, 100] });
  });

  it.each([
    ['answers nothing', () => Promise.resolve(null)],
    ['fails', () => Promise.reject(new Error('no screen'))],
  ])('whose capture %s creates no inset and reports nothing', async (_, answer) => {
    const calls: Rect[] = [];
    const capture: CaptureZoomRegion = (rect) => {
      calls.push(rect);
      return answer();
    };
    const d = editor({ captureZoomRegion: capture }).drag([300, 200], [400, 250]);
    await settle();
    expect(d.state().zooms).toHaveLength(0);
    expect(calls).toHaveLength(1);
  });
});

describe('moving an inset', () => {
  it.each([
    ['card', { sceneCanvas: SCENE }, SCENE.canvas, 2],
    ['magnifier', { captureZoomRegion: screenCapture().capture }, SCREEN, 1.5],
  ] as const)('(%s) rebuilds once a frame and is one undo step', async (_, options, source, scale) => {
    const d = editor(options).drag([300, 200], [400, 250]);
    await settle();
    const made = d.state().zooms[0];
    const at = made.displayRect;
    samples = [];
    d.pointerDown(at.x + 10, at.y + 10)
      .pointerMove(at.x + 20, at.y + 20)
      .pointerMove(at.x + 30, at.y + 30);
    expect(d.state().zooms[0]).toBe(made);
    d.frames.run();
    expect(samples).toEqual([{ source, rect: [320 * scale, 220 * scale, 100 * scale, 50 * scale] }]);
    expect(d.state().zooms[0].displayRect).toMatchObject({ x: at.x + 20, y: at.y + 20 });
    // The release applies the move no frame has shown yet.
    d.pointerMove(at.x + 50, at.y + 60).pointerUp();
    const moved = d.state().zooms[0];
    expect(moved.sourceRect).toEqual({ x: 340, y: 250, width: 100, height: 50 });
    expect(moved.displayRect).toMatchObject({ x: at.x + 40, y: at.y + 50 });
    expect(moved.bitmap).not.toBe(made.bitmap);
    expect(samples).toHaveLength(2);
    d.frames.run();
    expect(samples).toHaveLength(2);
    d.store.undo();
    expect(d.state().zooms[0]).toBe(made);
    d.store.undo();
    expect(d.state().zooms).toHaveLength(0);
  });

  it('with a screen capture captures the whole surface at the first press and again on release', async () => {
    const { calls, capture } = screenCapture();
    const d = editor({ captureZoomRegion: capture });
    d.store.addZoom(zoom('z', { x: 100, y: 100, width: 50, height: 50 }));
    await settle();
    expect(calls).toEqual([]);
    d.drag([110, 110], [130, 130]);
    expect(calls).toEqual([whole, whole]);
    // A surface that starts with insets has its source from the start.
    const started = screenCapture();
    const store = testStore('editor');
    store.addZoom(zoom('z', { x: 100, y: 100, width: 50, height: 50 }));
    new Magnifier({
      store,
      size: () => ({ width: 800, height: 600 }),
      scale: () => 1,
      now: () => 0,
      capture: started.capture,
      requestFrame: () => undefined,
    });
    expect(started.calls).toEqual([whole]);
  });

  it.each<[string, DriverOptions, () => void]>([
    [
      'the scene canvas has no 2D context',
      { sceneCanvas: SCENE },
      () => {
        noContext = true;
      },
    ],
    [
      'the whole surface could not be captured',
      {
        captureZoomRegion: screenCapture((rect) =>
          rect.width === 800 ? null : { source: SCREEN, sourceScale: 1, origin: { x: rect.x, y: rect.y } },
        ).capture,
      },
      () => undefined,
    ],
  ])('keeps its old image at the new place when %s', async (_, options, breakIt) => {
    const d = editor(options).drag([300, 200], [400, 250]);
    await settle();
    const made = d.state().zooms[0];
    breakIt();
    d.drag([made.displayRect.x + 5, made.displayRect.y + 5], [made.displayRect.x + 45, made.displayRect.y + 5]);
    const moved = d.state().zooms[0];
    expect(moved.bitmap).toBe(made.bitmap);
    expect(moved.displayRect).toEqual({ ...made.displayRect, x: made.displayRect.x + 40 });
    expect(moved.sourceRect).toEqual({ ...made.sourceRect, x: made.sourceRect.x + 40 });
  });

  it.each(['select', 'pen', 'spotlight', 'shapes'])(
    'a press on an inset with the %s tool switches to the magnifier, clears the selections and closes the shape text',
    (tool) => {
      const d = editor({ tool, sceneCanvas: SCENE });
      const under = d.store.addShape(box(100, 100, 200, 200));
      const other = d.store.addShape(box(500, 400));
      d.store.addZoom(zoom('z', { x: 150, y: 150, width: 60, height: 60 }));
      d.store.selectMultiple([other]);
      d.controller.text.begin({ kind: 'shape', id: under, buffer: 'typed' });
      d.drag([160, 160], [180, 190]);
      expect(d.tools.selectedTool).toBe('zoom-in');
      expect(d.state().selectedIds.size).toBe(0);
      expect(d.state().selectedShapeId).toBeNull();
      expect(d.controller.text.editing).toBeNull();
      expect(d.state().isEditingShapeText).toBe(false);
      const shape = d.state().shapes.find((s) => s.id === under)!;
      expect(shape).toMatchObject({ x: 100, y: 100 });
      expect(shape.text).not.toBe('typed');
      expect(d.state().zooms[0].displayRect).toMatchObject({ x: 170, y: 180 });
    },
  );

  it('with the magnifier tool a press on an item starts a marquee instead of selecting it', () => {
    const d = editor({ sceneCanvas: SCENE });
    const id = d.store.addShape(box(100, 100, 200, 200));
    d.store.selectShape(null);
    d.drag([150, 150], [250, 200]);
    expect(d.state().selectedShapeId).toBeNull();
    expect(d.state().shapes.find((s) => s.id === id)).toMatchObject({ x: 100, y: 100 });
    expect(d.state().zooms).toHaveLength(1);
  });
});

describe('a group drag with spotlights and insets', () => {
  const spotlight = { id: 's', x: 400, y: 300, width: 60, height: 60, shape: 'rectangle' as const, dimOpacity: 60 };

  it.each([
    { selected: ['z'], press: [20, 20] },
    { selected: ['s'], press: [420, 320] },
    { selected: ['z', 's', 'shape'], press: [20, 20] },
    { selected: ['z', 's', 'shape'], press: [420, 320] },
    { selected: ['z', 's', 'shape'], press: [650, 125] },
  ])('of $selected pressed at $press moves them on release, as one step', ({ selected, press }) => {
    const d = editor({ tool: 'select' });
    const shape = d.store.addShape(box(600, 100));
    d.store.addSpotlight(spotlight);
    d.store.addZoom(zoom('z', { x: 0, y: 0, width: 50, height: 50 }, { x: 5, y: 5, width: 25, height: 25 }));
    const before = { shapes: d.state().shapes, spotlights: d.state().spotlights, zooms: d.state().zooms };
    d.store.selectMultiple(selected.map((id) => (id === 'shape' ? shape : id)));
    d.pointerDown(press[0], press[1]).pointerMove(press[0] + 30, press[1] + 40);
    expect(d.state().zooms).toBe(before.zooms);
    expect(d.state().spotlights).toBe(before.spotlights);
    d.pointerUp();
    const moved = (id: string) => selected.includes(id);
    expect(d.state().zooms[0]).toMatchObject(
      moved('z')
        ? { displayRect: { x: 30, y: 40, width: 50, height: 50 }, sourceRect: { x: 35, y: 45, width: 25, height: 25 } }
        : before.zooms[0],
    );
    expect(d.state().spotlights[0]).toMatchObject(moved('s') ? { x: 430, y: 340, width: 60 } : spotlight);
    expect(d.state().shapes[0]).toMatchObject(moved('shape') ? { x: 630, y: 140 } : { x: 600, y: 100 });
    expect(d.tools.selectedTool).toBe('select');
    d.store.undo();
    expect(d.state()).toMatchObject(before);
  });

  it('an editor marquee catches spotlights and insets into the multi-selection', () => {
    const d = editor({ tool: 'select' });
    d.store.addSpotlight(spotlight);
    d.store.addZoom(zoom('z', { x: 200, y: 200, width: 50, height: 50 }));
    d.store.addZoom(zoom('far', { x: 700, y: 500, width: 50, height: 50 }));
    d.drag([150, 150], [410, 310]);
    expect([...d.state().selectedIds].sort()).toEqual(['s', 'z']);
  });
});

describe('captures answering after the surface went away', () => {
  it.each([false, true])('are used only while the surface lives (disposed: %s)', async (disposed) => {
    const answers: ((c: ZoomCapture | null) => void)[] = [];
    const capture: CaptureZoomRegion = () => new Promise((resolve) => answers.push(resolve));
    const d = editor({ captureZoomRegion: capture });
    d.drag([300, 200], [400, 250]);
    if (disposed) d.controller.dispose();
    // The inset's own capture, then (while the surface lives) the source that follows it.
    for (let answered = 0; answered < answers.length; answered++) {
      answers[answered]({ source: SCREEN, sourceScale: 1, origin: { x: 0, y: 0 } });
      await settle();
    }
    expect(d.controller.magnifier.source).toEqual(
      disposed ? null : { source: SCREEN, sourceScale: 1, origin: { x: 0, y: 0 } },
    );
    expect(d.state().zooms).toHaveLength(disposed ? 0 : 1);
  });
});
