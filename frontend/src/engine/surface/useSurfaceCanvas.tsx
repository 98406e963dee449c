// What every drawing surface's canvas does the same way: the render engine hand-off, the keys,
// the pointer (mapped through the cached bounding rectangle), hover once a frame, the brush ring
// and the pinned quick-shape popup. The editor's ShapeCanvas and the whiteboard's canvas differ
// only in what they pass in and in the layers they add.
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type RefObject,
} from 'react';
import { QuickShapePopup, type QuickShapeKind } from '../connectors';
import type { Point } from '../geometry/vec';
import { NudgeBurst, useArrowKeyNudge } from '../keys';
import { canvasRenderer } from '../renderer';
import type { ItemStore, ItemStoreState } from '../store';
import type { ToolState } from '../tools';
import { useItemCacheRelease, usePixelRatio } from './canvasHooks';
import { SurfaceClipboard } from './clipboard';
import type { SurfaceController } from './controller';
import { EFFECT_TOOLS } from './toolRows';
import { nudgeSelection } from './nudgeSelection';
import { placeRing, ringFor } from './overlays/brushRing';
import { buildRenderState, sameKey, sceneKey, type SceneInput } from './renderState';
import { handleSurfaceKey } from './surfaceKeys';
import { useItemVisibility } from './itemVisibility';

type SceneExtras = Pick<SceneInput, 'size' | 'display' | 'viewTransform' | 'screenshot' | 'overlays' | 'isPanning'>;

export interface SurfaceCanvasInput {
  canvasRef: RefObject<HTMLCanvasElement | null>;
  store: ItemStore;
  shapes: ItemStoreState;
  tool: ToolState;
  controller: SurfaceController;
  whiteboard: boolean;
  scene: SceneExtras;
  /** Screen pixels per canvas unit, for the brush ring. */
  scale: number;
  /** Effect tools stroke only inside images (a camera without clipping to the image). */
  effectsOnImagesOnly: boolean;
  /** The surface keys' letters and ordering keys (see `SurfaceKeyContext`). */
  keys?: { letters?: boolean; ordering?: boolean };
  /** Whether a press at p goes to the surface at all. */
  acceptPress?(e: ReactPointerEvent<HTMLCanvasElement>, p: Point): boolean;
  /** Called after the surface has taken a press. */
  afterPress?(): void;
}

export function useSurfaceCanvas(input: SurfaceCanvasInput) {
  const { store, shapes, tool, controller, whiteboard } = input;
  const { canvasRef } = input;
  const ringRef = useRef<HTMLDivElement>(null);
  const rect = useRef<DOMRect | null>(null);
  const hoverFrame = useRef<number | null>(null);
  const pendingHover = useRef<Point | null>(null);
  const clipboard = useMemo(() => new SurfaceClipboard(), []);
  const burst = useMemo(() => new NudgeBurst(() => store.saveSnapshot()), [store]);
  const imageCache = useMemo(() => new Map<string, HTMLImageElement>(), []);
  const dpr = usePixelRatio(() => (rect.current = null));

  const keys = useRef(input.keys);
  keys.current = input.keys;
  const editing = controller.text.editing;
  const shown = useItemVisibility();
  const everything = store.getAllDrawables();
  // A new list only when the items or the rule change: the scene redraws on a new list.
  const drawables = useMemo(() => (shown ? everything.filter((d) => shown(d.id)) : everything), [everything, shown]);
  const renderState = buildRenderState({
    ...input.scene,
    state: shapes,
    drawables,
    tool: tool.selectedTool,
    effectTool: EFFECT_TOOLS.has(tool.selectedTool),
    previews: controller.previews(),
    editingTextId: editing?.kind === 'text' ? editing.id : null,
    editingShapeTextId: editing?.kind === 'shape' ? editing.id : null,
    imageCache,
  });
  const latestState = useRef(renderState);
  latestState.current = renderState;

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    canvasRenderer.attach(canvas);
    // An image item finished decoding: the scene is drawn again with it.
    const loaded = () => canvasRenderer.markStaticDirty(latestState.current);
    canvas.addEventListener('imageloaded', loaded);
    return () => {
      canvas.removeEventListener('imageloaded', loaded);
      canvasRenderer.detach();
      if (hoverFrame.current !== null) cancelAnimationFrame(hoverFrame.current);
      hoverFrame.current = null;
    };
  }, [canvasRef]);

  const lastKey = useRef<readonly unknown[] | null>(null);
  useEffect(() => {
    const key = [...sceneKey(renderState), dpr];
    if (!sameKey(lastKey.current, key)) canvasRenderer.markStaticDirty(renderState);
    canvasRenderer.markDynamicDirty(renderState);
    lastKey.current = key;
  });

  useItemCacheRelease(shapes, imageCache);

  // The bounding rectangle is read again only after a resize, a scroll or a tool change.
  useEffect(() => {
    const reset = () => (rect.current = null);
    window.addEventListener('scroll', reset, true);
    return () => window.removeEventListener('scroll', reset, true);
  }, []);
  useEffect(() => {
    rect.current = null;
    if (tool.selectedTool !== 'text' && tool.selectedTool !== 'select') controller.text.commit(true);
  }, [tool.selectedTool, controller]);
  // A canvas that covers only the part in view moves and resizes with the camera, without a scroll.
  const camera = input.scene.viewTransform;
  const display = input.scene.display;
  useEffect(() => {
    rect.current = null;
  }, [camera?.offsetX, camera?.offsetY, camera?.effectiveScale, display?.width, display?.height]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      burst.keyDown(e);
      handleSurfaceKey({ controller, clipboard, burst, whiteboard, ...keys.current }, e);
    };
    const onUp = (e: KeyboardEvent) => burst.keyUp(e);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onUp, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keyup', onUp, true);
      burst.end();
    };
  }, [controller, clipboard, burst, whiteboard]);

  useArrowKeyNudge((n) => (controller.text.editing || controller.quickShape ? false : nudgeSelection(store, burst, n)));

  /** The pointer relative to the canvas element, or null while it has no box on screen. */
  const local = (e: { clientX: number; clientY: number }) => {
    const canvas = canvasRef.current;
    if (!canvas) return null;
    rect.current ??= canvas.getBoundingClientRect();
    const r = rect.current;
    if (r.width === 0 && r.height === 0) return null;
    return { x: e.clientX - r.left, y: e.clientY - r.top };
  };
  const toCanvas = (e: { clientX: number; clientY: number }) => {
    const at = local(e);
    return at && controller.toCanvas(at.x, at.y);
  };
  const mods = (e: ReactPointerEvent) => ({ shift: e.shiftKey, ctrl: e.ctrlKey, meta: e.metaKey, alt: e.altKey });

  const onPointerDown = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const p = toCanvas(e);
    if (!p || (input.acceptPress && !input.acceptPress(e, p))) return;
    // A press ends a nudge burst, so the nudge and what the press starts are separate undo steps.
    burst.end();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    controller.pointerDown(p, mods(e), e.detail);
    input.afterPress?.();
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const at = local(e);
    if (!at) return;
    const p = controller.toCanvas(at.x, at.y);
    const look = ringFor(
      tool.selectedTool,
      tool.eraserMode,
      tool.eraserSize,
      store.getState(),
      p,
      input.scale,
      input.effectsOnImagesOnly,
    );
    placeRing(ringRef.current, look, at.x, at.y);
    if (controller.gesture.kind !== 'idle') return controller.pointerMove(p, mods(e));
    // Hover work runs at most once a frame, on the latest position.
    pendingHover.current = p;
    if (hoverFrame.current !== null) return;
    hoverFrame.current = requestAnimationFrame(() => {
      hoverFrame.current = null;
      if (pendingHover.current) controller.hover(pendingHover.current);
    });
  };
  const onPointerUp = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const p = toCanvas(e);
    if (p) controller.pointerUp(p, mods(e));
  };
  const onPointerLeave = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    placeRing(ringRef.current, null, 0, 0);
    // A captured drag goes on outside the canvas; otherwise the gesture and the hover end here.
    if (e.currentTarget.hasPointerCapture?.(e.pointerId)) return;
    if (hoverFrame.current !== null) cancelAnimationFrame(hoverFrame.current);
    hoverFrame.current = null;
    pendingHover.current = null;
    const p = toCanvas(e);
    if (p && controller.gesture.kind !== 'idle') controller.pointerUp(p, mods(e));
    controller.pointerLeave();
  };
  const onDoubleClick = (e: ReactMouseEvent<HTMLCanvasElement>) => {
    const at = local(e);
    if (at) controller.doubleClick(controller.toCanvas(at.x, at.y), at);
  };

  // The surface keeps the popup's point relative to the canvas; the pinned popup is placed in the window.
  const box = rect.current ?? canvasRef.current?.getBoundingClientRect();
  const origin = { left: box?.left ?? 0, top: box?.top ?? 0 };
  const popup = controller.quickShape && {
    ...controller.quickShape,
    displayX: controller.quickShape.displayX + origin.left,
    displayY: controller.quickShape.displayY + origin.top,
  };

  const canvas = (testId: string, displayWidth: number, displayHeight: number) => (
    <canvas
      ref={canvasRef}
      data-testid={testId}
      width={input.scene.size.width}
      height={input.scene.size.height}
      style={{
        position: 'absolute',
        left: 0,
        top: 0,
        width: displayWidth,
        height: displayHeight,
        cursor: controller.cursor,
        touchAction: 'none',
      }}
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={() => controller.cancel()}
      onPointerLeave={onPointerLeave}
      onDoubleClick={onDoubleClick}
    />
  );
  const ring = (
    <div
      ref={ringRef}
      data-testid="brush-ring"
      style={{
        position: 'absolute',
        left: 0,
        top: 0,
        display: 'none',
        borderRadius: '50%',
        pointerEvents: 'none',
        zIndex: 9999,
        boxSizing: 'border-box',
      }}
    />
  );
  const quickShape = (
    <QuickShapePopup
      pinned
      popup={popup}
      onSelect={(kind: QuickShapeKind) => controller.applyQuickShape(kind)}
      onCancel={() => {
        controller.quickShape = null;
        controller.notify();
      }}
    />
  );
  return { origin, canvas, ring, quickShape, imageCache };
}
