// Probes of the render engine through its frame counters, run in the browser with real canvases
// and a hand-cranked display frame, so no case depends on timing.
import { arrowAt, shapeAt } from '../../src/engine/model/testing';
import type { Drawable, EffectRegion, ShapeItem, StrokePoint } from '../../src/engine/model';
import { CanvasRenderer, ManualFrames, ShapeBitmapCache, type RenderState } from '../../src/engine/renderer';
import type { CaseResult } from './effectCases';

function rig(withDynamic = true) {
  const frames = new ManualFrames();
  const engine = new CanvasRenderer({ requestFrame: frames.request, cancelFrame: frames.cancel, deviceRatio: () => 1 });
  engine.perf.enabled = true;
  const scene = document.createElement('canvas');
  const dynamic = document.createElement('canvas');
  engine.attach(scene);
  if (withDynamic) engine.attachDynamic(dynamic);
  return { frames, engine, scene, dynamic };
}

const stateOf = (allDrawables: readonly Drawable[], over: Partial<RenderState> = {}): RenderState => ({
  width: 400,
  height: 300,
  displayWidth: 400,
  displayHeight: 300,
  viewTransform: { effectiveScale: 1, offsetX: 0, offsetY: 0 },
  allDrawables,
  shapes: allDrawables.filter(
    (d) => !['arrow', 'effect', 'pen', 'line', 'text', 'highlighter'].includes(d.type),
  ) as ShapeItem[],
  selectedTool: 'select',
  ...over,
});

const alphaAt = (c: HTMLCanvasElement, x: number, y: number) =>
  (c.getContext('2d') as CanvasRenderingContext2D).getImageData(x, y, 1, 1).data[3];

export function severalMarksOneFrame(): CaseResult {
  const { frames, engine } = rig();
  const state = stateOf([shapeAt('a', 1, { x: 10, y: 10 })]);
  engine.markStaticDirty(state);
  engine.markStaticDirty(state);
  engine.markDynamicDirty(state);
  engine.markDynamicDirty(state);
  engine.setHover({ shapeId: 'a' });
  const requested = frames.requested;
  frames.run();
  const redraws = engine.perf.live.staticLayerRedraws;
  frames.requested = 0;
  engine.setHover({ shapeId: 'a' });
  engine.setHover({ shapeId: 'a', textId: null });
  const unchanged = frames.requested;
  engine.setHover({ penStrokeId: 'p' });
  const changed = frames.requested;
  return {
    name: 'several marks in one display frame cost one frame per canvas; an unchanged hover costs none',
    ok: requested === 2 && redraws === 1 && unchanged === 0 && changed === 1,
    detail: `frames requested ${requested} (scene + interaction), scene redraws ${redraws}, after unchanged hovers ${unchanged}, after a change ${changed}`,
  };
}

export function panningBlitsUntilItemsChange(): CaseResult {
  const { frames, engine, scene } = rig();
  const items = [shapeAt('a', 1, { x: 10, y: 10, width: 50, height: 50 })];
  engine.markStaticDirty(stateOf(items));
  frames.run();
  engine.markStaticDirty(
    stateOf(items, { isPanning: true, viewTransform: { effectiveScale: 1, offsetX: 30, offsetY: 0 } }),
  );
  frames.run();
  const blits = engine.perf.live.staticCacheBlits;
  // The shifted copy shows the square 30 px further right.
  const shifted = alphaAt(scene, 85, 30) > 0 && alphaAt(scene, 20, 30) === 0;
  // A zoom gesture shows the same copy scaled: the square, twice as large, from (20, 20) to (120, 120).
  engine.markStaticDirty(
    stateOf(items, { isPanning: true, viewTransform: { effectiveScale: 2, offsetX: 0, offsetY: 0 } }),
  );
  frames.run();
  const scaled =
    engine.perf.live.staticCacheBlits === 2 && alphaAt(scene, 110, 110) > 0 && alphaAt(scene, 130, 60) === 0;
  const moved = [shapeAt('a', 1, { x: 12, y: 10, width: 50, height: 50 })];
  engine.markStaticDirty(
    stateOf(moved, { isPanning: true, viewTransform: { effectiveScale: 1, offsetX: 40, offsetY: 0 } }),
  );
  frames.run();
  return {
    name: 'panning or zooming with unchanged items shows the last scene moved or scaled; a change of the items draws in full',
    ok:
      blits === 1 &&
      shifted &&
      scaled &&
      engine.perf.live.staticCacheBlits === 2 &&
      engine.perf.live.staticLayerRedraws === 2,
    detail: `blits ${engine.perf.live.staticCacheBlits}, full redraws ${engine.perf.live.staticLayerRedraws}, copy shifted ${shifted}, scaled while zooming ${scaled}`,
  };
}

export function shapeCacheEvictsLeastRecent(): CaseResult {
  const sq = (id: string, x: number): ShapeItem => shapeAt(id, 1, { x, y: 0, width: 30, height: 30, rotation: 10 });
  // Each 30 x 30 turned square with its margin is a little under 40 x 40 pixels: about 6 KiB.
  const cache = new ShapeBitmapCache(16 * 1024);
  const a = sq('a', 0);
  const b = sq('b', 50);
  const c = sq('c', 100);
  cache.getOrBuild(a, 1, 1);
  cache.getOrBuild(b, 1, 1);
  cache.getOrBuild(a, 1, 1); // a is now the most recent
  cache.getOrBuild(c, 1, 1);
  const kept = ['a', 'b', 'c'].filter((id) => cache.has(id)).join(',');
  const huge = shapeAt('h', 1, { x: 0, y: 0, width: 5000, height: 4000, rotation: 0 });
  const tooBig = cache.getOrBuild(huge, 1, 1) === null;
  // Drawn anyway, directly: a gradient shape of 5000 px on a canvas shows its fill.
  const { frames, engine, scene } = rig();
  const wide = shapeAt('w', 1, {
    x: 0,
    y: 0,
    width: 5000,
    height: 4000,
    fill: {
      type: 'gradient',
      color: '#ff0000',
      gradient: {
        type: 'linear',
        angle: 0,
        stops: [
          { offset: 0, color: '#ff0000' },
          { offset: 1, color: '#0000ff' },
        ],
      },
    } as never,
  });
  engine.markStaticDirty(stateOf([wide]));
  frames.run();
  const drawn = alphaAt(scene, 200, 20) > 0 && !engine.shapeCache.has('w');
  return {
    name: 'the shape cache evicts the least recently drawn first; a shape over 4096 x 4096 pixels is drawn directly',
    ok: kept === 'a,c' && tooBig && drawn,
    detail: `kept ${kept}, oversized refused ${tooBig}, oversized drawn directly ${drawn}`,
  };
}

export function turnedShapeFromCacheUnlessDragged(): CaseResult {
  const { frames, engine } = rig();
  const turned = shapeAt('r', 1, { x: 50, y: 50, width: 80, height: 40, rotation: 30 });
  engine.markStaticDirty(stateOf([turned]));
  frames.run();
  const cachedFirst = engine.shapeCache.has('r');
  engine.shapeCache.clear();
  engine.setDragOverride(new Map([['r', { ...turned, x: 60 }]]));
  frames.run();
  const directWhileDragged = !engine.shapeCache.has('r');
  engine.setDragOverride(null);
  engine.markStaticDirty(stateOf([turned], { editingShapeTextId: 'r' }));
  frames.run();
  const directWhileEdited = !engine.shapeCache.has('r');
  return {
    name: 'a turned shape is drawn from the shape cache, but directly while dragged or while its text is edited',
    ok: cachedFirst && directWhileDragged && directWhileEdited,
    detail: `cached ${cachedFirst}, direct while dragged ${directWhileDragged}, direct while edited ${directWhileEdited}`,
  };
}

export function dragOverrideMovesConnectorsInTheSameFrame(): CaseResult {
  const { frames, engine, scene } = rig(false);
  const a = shapeAt('a', 1, { x: 20, y: 100, width: 60, height: 60 });
  const b = shapeAt('b', 2, { x: 300, y: 100, width: 60, height: 60 });
  const link = arrowAt('l', 3, {
    startX: 80,
    startY: 130,
    endX: 300,
    endY: 130,
    sourceShapeId: 'a',
    sourcePort: 'e',
    targetShapeId: 'b',
    targetPort: 'w',
    routeType: 'straight',
    color: '#000000',
  } as never);
  const state = stateOf([a, b, link]);
  engine.markStaticDirty(state);
  frames.run();
  engine.setDragOverride(new Map([['b', { ...b, y: 200 }]]));
  const effective = engine.getEffectiveState();
  const moved = effective?.allDrawables.find((d) => d.id === 'l') as { endY: number } | undefined;
  frames.run();
  // The straight connector now runs down to (300, 230): its middle has left y = 130.
  const inkAtNewEnd = alphaAt(scene, 295, 229) > 0;
  const storeUntouched = (state.allDrawables[2] as { endY: number }).endY === 130;
  const sameResult = engine.getEffectiveState() === effective;
  return {
    name: 'a drag override moves the ends of connectors in the same frame, without touching the store',
    ok: moved?.endY === 230 && inkAtNewEnd && storeUntouched && sameResult,
    detail: `connector end y ${moved?.endY}, ink at the new end ${inkAtNewEnd}, store record unchanged ${storeUntouched}, result reused ${sameResult}`,
  };
}

export function dragOverrideResultIsPerState(): CaseResult {
  const { engine } = rig();
  const a = shapeAt('a', 1, { x: 0, y: 0 });
  const items = [a];
  const scene = stateOf(items);
  const interaction = stateOf(items, { selectedShape: a, selectedShapeId: 'a' });
  engine.markStaticDirty(scene);
  engine.markDynamicDirty(interaction);
  const map = new Map([['a', { ...a, x: 40 }]]);
  engine.setDragOverride(map);
  // Both passes apply the same map to the same list; the interaction pass must still see its own selection.
  const cache = (engine as unknown as { overrideCache: { apply: (s: RenderState, m: typeof map) => RenderState } })
    .overrideCache;
  const fromScene = cache.apply(scene, map);
  const fromInteraction = cache.apply(interaction, map);
  const ok = fromScene.selectedShape == null && (fromInteraction.selectedShape as ShapeItem | undefined)?.x === 40;
  return {
    name: 'the drag override result of one state is never handed to another state sharing its map and items',
    ok,
    detail: `scene selection ${String(fromScene.selectedShape?.id)}, interaction selection x ${(fromInteraction.selectedShape as ShapeItem | undefined)?.x}`,
  };
}

export function effectOrderWithAndWithoutScreenshot(): CaseResult {
  const pt = (x: number, y: number): StrokePoint => ({ x, y, pressure: 0.5, timestamp: 0 });
  const blur: EffectRegion = {
    id: 'fx',
    zIndex: 1,
    type: 'effect',
    effectType: 'blur',
    points: [pt(60, 50), pt(140, 50)],
    strokeWidth: 80,
    opacity: 100,
    blurRadius: 6,
    pixelSize: 10,
    redactColor: '#000000',
  };
  const box = shapeAt('box', 2, {
    x: 80,
    y: 30,
    width: 40,
    height: 40,
    opacity: 100,
    fill: { type: 'solid', color: '#000000' },
    border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'solid', color: '#000000' } },
  } as never);
  const shot = document.createElement('canvas');
  shot.width = 400;
  shot.height = 300;
  const sctx = shot.getContext('2d') as CanvasRenderingContext2D;
  sctx.fillStyle = '#FFFFFF';
  sctx.fillRect(0, 0, 400, 300);
  sctx.fillStyle = '#000000';
  sctx.fillRect(0, 0, 100, 300);
  const run = (screenshotImg: HTMLCanvasElement | null) => {
    const { frames, engine, scene } = rig();
    engine.markStaticDirty(stateOf([blur, box], { viewTransform: null, screenshotImg }));
    frames.run();
    return scene;
  };
  const px = (c: HTMLCanvasElement, x: number, y = 50) =>
    Array.from((c.getContext('2d') as CanvasRenderingContext2D).getImageData(x, y, 1, 1).data);
  // With a screenshot the blur comes first: it softens the screenshot's edge at x 100 and the
  // black box drawn after it keeps a hard right edge at x 120 against the blurred white.
  const withShot = run(shot);
  // Below the box (y 80) the screenshot's black-white edge at x 100 is softened.
  const [edgeRed] = px(withShot, 100, 80);
  const inside = px(withShot, 119);
  const outside = px(withShot, 121);
  const sharpBox = inside[0] === 0 && inside[3] === 255 && outside[0] > 230 && edgeRed > 20 && edgeRed < 235;
  // Without one it comes last and blurs the box itself: its ink bleeds past its edge onto the empty canvas.
  const without = run(null);
  const blurredBox = px(without, 121)[3] > 40 && px(without, 119)[3] === 255;
  return {
    name: 'with a screenshot a blur lower in the order leaves a shape above it sharp; without one it blurs what lies under it',
    ok: sharpBox && blurredBox,
    detail: `with a screenshot: softened screenshot edge ${edgeRed}, box ${inside.join(',')} | ${outside.join(',')}; without: alpha ${px(without, 119)[3]} | ${px(without, 121)[3]}`,
  };
}

export function changedItemsRedrawLikeAFullPass(): CaseResult {
  const items: Drawable[] = [];
  for (let i = 0; i < 60; i++) {
    const x = (i * 53) % 360;
    const y = (i * 37) % 260;
    if (i % 3 === 0)
      items.push(shapeAt(`s${i}`, i, { x, y, width: 50, height: 30, rotation: i % 2 ? 20 : 0, opacity: 60 }));
    else if (i % 3 === 1)
      items.push(
        arrowAt(`a${i}`, i, {
          startX: x,
          startY: y,
          endX: x + 60,
          endY: y + 25,
          color: '#1F1F20',
          headType: 'standard',
          width: 3,
        } as never),
      );
    else
      items.push({
        id: `t${i}`,
        zIndex: i,
        type: 'text',
        text: 'note',
        x,
        y: y + 20,
        fontFamily: 'sans-serif',
        fontSize: 16,
        color: '#333333',
        opacity: 100,
        rotation: 0,
      } as Drawable);
  }
  const view = { effectiveScale: 1.25, offsetX: 7, offsetY: -3 };
  const { frames, engine, scene } = rig();
  engine.markStaticDirty(stateOf(items, { viewTransform: view }));
  frames.run();
  const changed = items.slice();
  changed[9] = { ...(changed[9] as ShapeItem), x: 120, y: 140 };
  changed.splice(20, 1);
  changed.push(shapeAt('new', 99, { x: 200, y: 60, width: 40, height: 40, opacity: 100 }));
  engine.markStaticDirty(stateOf(changed, { viewTransform: view }));
  frames.run();
  const fresh = rig();
  fresh.engine.markStaticDirty(stateOf(changed, { viewTransform: view }));
  fresh.frames.run();
  const a = (scene.getContext('2d') as CanvasRenderingContext2D).getImageData(0, 0, scene.width, scene.height).data;
  const b = (fresh.scene.getContext('2d') as CanvasRenderingContext2D).getImageData(
    0,
    0,
    scene.width,
    scene.height,
  ).data;
  // Compared premultiplied: the colour of a nearly transparent pixel says nothing. Under a clip
  // the rasteriser may shade an item's anti-aliased edge a little differently, so edge pixels may
  // differ slightly; a missing or doubled item differs by far more, over whole areas.
  let worst = 0;
  let differing = 0;
  for (let i = 0; i < a.length; i += 4) {
    let d = Math.abs(a[i + 3] - b[i + 3]);
    for (let c = 0; c < 3; c++) d = Math.max(d, Math.abs((a[i + c] * a[i + 3] - b[i + c] * b[i + 3]) / 255));
    if (d > 8) differing++;
    worst = Math.max(worst, d);
  }
  return {
    name: 'after a few items change, redrawing only where they were and are gives the picture of a full pass',
    ok: worst <= 32 && differing <= 50,
    detail: `pixels differing by more than 8 (premultiplied): ${differing}, largest difference ${worst.toFixed(0)}`,
  };
}

export function oneCanvasMarksFollowTheCamera(): CaseResult {
  const { frames, engine, scene } = rig(false);
  const a = shapeAt('a', 1, {
    x: 10,
    y: 10,
    width: 50,
    height: 50,
    opacity: 0,
    border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'solid', color: '#000000' } },
  } as never);
  const selected = { selectedShape: a, selectedShapeId: 'a', hideRotationIcons: true };
  const items = [a];
  engine.markStaticDirty(stateOf(items, selected));
  frames.run();
  // Panning blits the scene; the selection frame must still be drawn where the shape now is.
  engine.markStaticDirty(
    stateOf(items, { ...selected, isPanning: true, viewTransform: { effectiveScale: 1, offsetX: 30, offsetY: 0 } }),
  );
  frames.run();
  const frameAt = (x: number) => (scene.getContext('2d') as CanvasRenderingContext2D).getImageData(x, 35, 1, 1).data[3];
  const ok = engine.perf.live.staticCacheBlits === 1 && frameAt(40) > 0 && frameAt(10) === 0;
  return {
    name: 'on a surface with one canvas, the selection frame follows the camera while the scene is blitted',
    ok,
    detail: `blits ${engine.perf.live.staticCacheBlits}, frame ink at the moved edge ${frameAt(40)}, at the old edge ${frameAt(10)}`,
  };
}

export async function imageLoadingAfterTheFirstFrameIsDrawn(): Promise<CaseResult> {
  const { frames, engine, scene } = rig();
  const tiny = document.createElement('canvas');
  tiny.width = 4;
  tiny.height = 4;
  const tctx = tiny.getContext('2d') as CanvasRenderingContext2D;
  tctx.fillStyle = '#FF0000';
  tctx.fillRect(0, 0, 4, 4);
  const image = {
    id: 'img',
    zIndex: 1,
    type: 'image',
    x: 20,
    y: 20,
    width: 40,
    height: 40,
    rotation: 0,
    opacity: 100,
    dataUrl: tiny.toDataURL('image/png'),
  } as unknown as Drawable;
  const items = [image];
  const imageCache = new Map<string, HTMLImageElement>();
  const state = stateOf(items, { imageCache });
  engine.markStaticDirty(state);
  frames.run();
  const before = alphaAt(scene, 40, 40);
  const element = imageCache.get('img');
  if (element && !element.complete) await new Promise((ok) => element.addEventListener('load', ok, { once: true }));
  // What a surface does on "imageloaded": hand the same state again.
  engine.markStaticDirty(state);
  frames.run();
  const after = alphaAt(scene, 40, 40);
  return {
    name: 'an image still loading at the first frame is drawn when the surface asks again with the same items',
    ok: before === 0 && after === 255,
    detail: `alpha before loading ${before}, after ${after}`,
  };
}

/** While a connector is drawn every shape shows its idle ports: grey discs with a darker ring. */
export function idlePortsWhileAConnectorIsDrawn(): CaseResult {
  const { frames, engine, dynamic } = rig();
  const state = stateOf([shapeAt('a', 1, { x: 100, y: 100, width: 100, height: 50 })], {
    connectorDrawing: {
      isDrawing: true,
      startX: 20,
      startY: 280,
      endX: 30,
      endY: 290,
      sourceShapeId: null,
      sourcePort: null,
      snapTarget: null,
    },
  });
  engine.markDynamicDirty(state);
  frames.run();
  const ctx = dynamic.getContext('2d') as CanvasRenderingContext2D;
  const px = (x: number, y: number) => [...ctx.getImageData(x, y, 1, 1).data];
  // The east port sits at (200, 125); its indicator 20.5 further out, radius 7, ring 2 wide.
  const centre = px(220, 125);
  const ring = px(227, 125);
  const outside = px(232, 125);
  const near = (got: number[], want: number[], tol: number) => got.every((v, i) => Math.abs(v - want[i]) <= tol);
  // Snapped to that port it turns blue; the idle ports kept from the last frame stay.
  const cd = state.connectorDrawing!;
  engine.markDynamicDirty({
    ...state,
    connectorDrawing: { ...cd, snapTarget: { shapeId: 'a', port: 'e', x: 200, y: 125 } },
  });
  frames.run();
  // Above the preview arrow, which runs into the port along its axis.
  const snapped = px(220, 116);
  const west = px(79, 125);
  // The camera moves 50 px right: the ports are drawn again where the shape now is.
  engine.markDynamicDirty({ ...state, viewTransform: { effectiveScale: 1, offsetX: 50, offsetY: 0 } });
  frames.run();
  const moved = px(270, 125);
  const left = px(220, 125);
  const ok =
    near(centre, [237, 237, 237, 255], 3) &&
    near(ring, [179, 179, 179, 255], 40) &&
    outside[3] < 60 &&
    near(snapped, [40, 151, 220, 255], 3) &&
    near(west, [237, 237, 237, 255], 3) &&
    near(moved, [237, 237, 237, 255], 3) &&
    left[3] < 60;
  return {
    name: 'while a connector is drawn, idle ports show as grey discs with a darker ring, the snapped one blue, and they follow the camera',
    ok,
    detail: `centre ${centre}, ring ${ring}, outside ${outside}, snapped ${snapped}, west ${west}, moved ${moved}, old place ${left}`,
  };
}

export const RENDERER_CASES: (() => CaseResult | Promise<CaseResult>)[] = [
  imageLoadingAfterTheFirstFrameIsDrawn,
  oneCanvasMarksFollowTheCamera,
  changedItemsRedrawLikeAFullPass,
  severalMarksOneFrame,
  panningBlitsUntilItemsChange,
  shapeCacheEvictsLeastRecent,
  turnedShapeFromCacheUnlessDragged,
  dragOverrideMovesConnectorsInTheSameFrame,
  dragOverrideResultIsPerState,
  effectOrderWithAndWithoutScreenshot,
  idlePortsWhileAConnectorIsDrawn,
];
