import { describe, expect, it } from 'vitest';
import type { ViewTransform } from '../renderer';
import { SurfaceDriver } from './driver';

const camera: ViewTransform = { effectiveScale: 2, offsetX: 10, offsetY: 20 };

describe('screen and canvas points of the editor surface', () => {
  it.each([
    ['no camera, shown at half size', null, 0.5, [100, 50], [200, 100]],
    ['no camera, shown at 1.5 times', null, 1.5, [150, 30], [100, 20]],
    ['a camera, whose scale wins over the display size', camera, 0.5, [110, 60], [50, 20]],
    ['a camera, a point left of and above its offset', camera, 1, [0, 0], [-5, -10]],
  ] as const)('%s: screen %j is canvas %j and back', (_what, cam, displayScale, screen, canvas) => {
    const { controller } = new SurfaceDriver({ kind: 'editor', camera: cam, displayScale });
    expect(controller.toCanvas(screen[0], screen[1])).toEqual({ x: canvas[0], y: canvas[1] });
    expect(controller.toScreen({ x: canvas[0], y: canvas[1] })).toEqual({ x: screen[0], y: screen[1] });
    expect(controller.scale).toBe(cam ? cam.effectiveScale : displayScale);
  });
});

describe('drawing at the edges of the editor surface', () => {
  // A 800 x 600 canvas; the shape box is dragged from inside to beyond its bottom-right corner.
  const camera1: ViewTransform = { effectiveScale: 1, offsetX: 0, offsetY: 0 };
  it.each([
    ['without a camera, shown at half size', null, false, 0.5, [350, 250], [500, 400], [700, 500, 100, 100]],
    ['with a camera and clipping', camera1, true, 1, [700, 500], [900, 700], [700, 500, 100, 100]],
    ['with a camera and no clipping', camera1, false, 1, [700, 500], [900, 700], [700, 500, 200, 200]],
  ] as const)('%s a box is %j', (_what, cam, clip, displayScale, from, to, box) => {
    const d = new SurfaceDriver({ kind: 'editor', tool: 'shapes', camera: cam, clipToImageBounds: clip, displayScale });
    d.drag([from[0], from[1]], [to[0], to[1]]);
    const [shape] = d.state().shapes;
    expect([shape.x, shape.y, shape.width, shape.height]).toEqual(box);
  });

  it.each([
    ['without a camera the stroke stays inside', null, false, [800, 300]],
    ['with clipping it stays inside too', camera1, true, [800, 300]],
    ['with a free camera it runs on', camera1, false, [900, 300]],
  ] as const)('a pen stroke dragged off the right edge: %s', (_what, cam, clip, last) => {
    const d = new SurfaceDriver({ kind: 'editor', tool: 'pen', camera: cam, clipToImageBounds: clip, displayScale: 1 });
    d.drag([700, 300], [900, 300]);
    const points = d.state().penStrokes[0].points;
    const end = points[points.length - 1];
    expect([end.x, end.y]).toEqual(last);
  });

  it('without a camera a moved shape stays inside the canvas; with one it may leave it', () => {
    for (const [cam, x] of [
      [null, 700],
      [camera1, 900],
    ] as const) {
      const d = new SurfaceDriver({ kind: 'editor', camera: cam, displayScale: 1 });
      d.setTool('shapes').drag([500, 100], [600, 200]).setTool('select');
      d.drag([550, 150], [950, 150]);
      expect(d.state().shapes[0].x).toBe(x);
    }
  });
});
