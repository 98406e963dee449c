import { describe, expect, it } from 'vitest';
import type { ViewTransform } from '../renderer';
import { box, testStore } from '../store/testing';
import { buildRenderState, sameKey, sceneKey, type SceneInput } from './renderState';

const store = testStore('whiteboard');
const id = store.addShape(box(0, 0));
const input = (over: Partial<SceneInput> = {}): SceneInput => ({
  state: store.getState(),
  drawables: store.getAllDrawables(),
  size: { width: 800, height: 600 },
  viewTransform: { effectiveScale: 1, offsetX: 400, offsetY: 300 },
  tool: 'select',
  effectTool: false,
  previews: {},
  editingTextId: null,
  editingShapeTextId: null,
  isPanning: false,
  imageCache: new Map(),
  ...over,
});

describe('the whiteboard render state', () => {
  it('carries the items in drawing order and the selected shape, with no screenshot, spotlights or insets', () => {
    const r = buildRenderState(input());
    expect(r).toMatchObject({ width: 800, displayWidth: 800, height: 600, displayHeight: 600, screenshotImg: null });
    expect(r.allDrawables.map((d) => d.id)).toEqual([id]);
    expect(r.selectedShape?.id).toBe(id);
    expect(r.spotlights).toBeUndefined();
    expect(r.zooms).toBeUndefined();
  });

  const panned: ViewTransform = { effectiveScale: 1, offsetX: 420, offsetY: 300 };
  it.each([
    ['a selection change', () => ({ state: { ...store.getState(), selectedShapeId: null } }), false],
    [
      'a drawing preview',
      () => ({ previews: { drawing: { isDrawing: true, startX: 0, startY: 0, currentX: 9, currentY: 9 } } }),
      false,
    ],
    ['a pan', () => ({ viewTransform: panned }), true],
    ['a pan drag starting', () => ({ isPanning: true }), true],
    ['a tool change', () => ({ tool: 'pen' }), true],
    ['a resize', () => ({ size: { width: 900, height: 600 } }), true],
    ['a shape text edit', () => ({ editingShapeTextId: id }), true],
    [
      'new shape defaults',
      () => ({ state: { ...store.getState(), defaults: { ...store.getState().defaults } } }),
      true,
    ],
  ] as const)('%s redraws the scene: %s', (_what, change, scene) => {
    const before = sceneKey(buildRenderState(input()));
    const after = sceneKey(buildRenderState(input(change() as Partial<SceneInput>)));
    expect(!sameKey(before, after)).toBe(scene);
  });
});

describe('the editor surface render state', () => {
  const editor = testStore('editor');
  editor.addSpotlight({ id: 'spot_1', type: 'spotlight', x: 0, y: 0, width: 50, height: 50 } as never);
  const screenshot = { width: 800, height: 600 } as unknown as CanvasImageSource;
  const shown = (over: Partial<SceneInput> = {}): SceneInput =>
    input({
      state: editor.getState(),
      drawables: editor.getAllDrawables(),
      display: { width: 400, height: 300 },
      viewTransform: null,
      screenshot,
      overlays: true,
      ...over,
    });

  it('carries its display size, the screenshot, the spotlights and the insets', () => {
    const r = buildRenderState(shown());
    expect(r).toMatchObject({ width: 800, height: 600, displayWidth: 400, displayHeight: 300, viewTransform: null });
    expect(r.screenshotImg).toBe(screenshot);
    expect(r.spotlights?.map((s) => s.id)).toEqual(['spot_1']);
    expect(r.zooms).toEqual([]);
  });

  it.each([
    ['a spotlight moving', () => ({ state: { ...editor.getState(), spotlights: [] } }), false],
    ['a new magnifier inset', () => ({ state: { ...editor.getState(), zooms: [{} as never] } }), true],
    ['the screenshot arriving', () => ({ screenshot: { width: 1 } as unknown as CanvasImageSource }), true],
    ['a new display size', () => ({ display: { width: 800, height: 600 } }), true],
  ] as const)('%s redraws the scene: %s', (_what, change, scene) => {
    const before = sceneKey(buildRenderState(shown()));
    const after = sceneKey(buildRenderState(shown(change() as Partial<SceneInput>)));
    expect(!sameKey(before, after)).toBe(scene);
  });
});
