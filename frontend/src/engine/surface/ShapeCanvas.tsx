// The editor store's drawing surface: one canvas handed to the render engine, pointer and key
// input through the surface controller, and the overlays the surface draws itself. The host
// (the annotation overlay window) places it and says what lies under the annotations.
import {
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import { QuickShapePopup, type QuickShapeKind } from '../connectors';
import { NudgeBurst, useArrowKeyNudge } from '../keys';
import { engineLog } from '../log';
import { canvasRenderer, type ViewTransform } from '../renderer';
import { useItemStore, useShapes } from '../store';
import { useTool } from '../tools';
import { SurfaceClipboard } from './clipboard';
import { EFFECT_TOOLS } from './controller';
import type { CaptureZoomRegion } from './magnifier';
import { nudgeSelection } from './nudgeSelection';
import { DeleteButton } from './overlays/DeleteButton';
import { placeRing, ringFor } from './overlays/brushRing';
import { RotateTooltip } from './overlays/RotateTooltip';
import { TextEditorOverlay } from './overlays/TextEditorOverlay';
import { buildRenderState, sameKey, sceneKey } from './renderState';
import { spotlightAt } from './spotlight';
import { handleSurfaceKey } from './surfaceKeys';
import { useSurfaceController } from './useSurfaceController';
import { useDecodedImage, useItemCacheRelease, usePixelRatio } from './canvasHooks';

export interface ShapeCanvasProps {
  /** Canvas size in canvas units, the canvas element's pixel size. */
  width: number;
  height: number;
  /** Size on screen in CSS pixels. */
  displayWidth: number;
  displayHeight: number;
  viewTransform?: ViewTransform | null;
  /** Keep drawing inside the canvas even with a view transform. */
  clipToImageBounds?: boolean;
  /** A pan is under way. */
  isPanning?: boolean;
  /**
   * "whiteboard" when nothing lies under the annotations, else the capture flow's mode, which
   * the host passes on.
   */
  canvasMode?: string;
  captureZoomRegion?: CaptureZoomRegion;
  /** The screenshot under the annotations as a data URL; left out in "whiteboard" mode. */
  screenshotDataUrl?: string | null;
  /** Whether the page runs inside the application shell (Ctrl+V then asks it for an image). */
  inShell?: () => boolean;
}

export function ShapeCanvas(props: ShapeCanvasProps) {
  const {
    width,
    height,
    displayWidth,
    displayHeight,
    viewTransform = null,
    clipToImageBounds = false,
    isPanning = false,
    canvasMode = 'editor',
    captureZoomRegion,
  } = props;
  const store = useItemStore('editor');
  const shapes = useShapes();
  const tool = useTool();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const ringRef = useRef<HTMLDivElement>(null);
  const rect = useRef<DOMRect | null>(null);
  const hoverFrame = useRef<number | null>(null);
  const pendingHover = useRef<{ x: number; y: number } | null>(null);
  // A capture answered after the surface went away is of no use to anyone.
  const mounted = useRef(false);
  const capture = useMemo<CaptureZoomRegion | undefined>(
    () => captureZoomRegion && ((r) => captureZoomRegion(r).then((answer) => (mounted.current ? answer : null))),
    [captureZoomRegion],
  );
  const scale = viewTransform?.effectiveScale ?? displayWidth / width;
  const controller = useSurfaceController(store, tool, {
    surface: 'editor',
    camera: viewTransform,
    size: { width, height },
    displayScale: displayWidth / width,
    clipToImageBounds,
    captureZoomRegion: capture,
    sceneCanvas: () => (canvasRef.current ? { canvas: canvasRef.current, displayWidth } : null),
    log: engineLog,
    inShell: props.inShell,
  });
  const clipboard = useMemo(() => new SurfaceClipboard(), []);
  const burst = useMemo(() => new NudgeBurst(() => store.saveSnapshot()), [store]);
  const imageCache = useMemo(() => new Map<string, HTMLImageElement>(), []);
  const dpr = usePixelRatio(() => (rect.current = null));
  const screenshot = useDecodedImage(canvasMode === 'whiteboard' ? null : (props.screenshotDataUrl ?? null));

  const editing = controller.text.editing;
  const renderState = buildRenderState({
    state: shapes,
    drawables: store.getAllDrawables(),
    size: { width, height },
    display: { width: displayWidth, height: displayHeight },
    viewTransform,
    screenshot,
    overlays: true,
    tool: tool.selectedTool,
    effectTool: EFFECT_TOOLS.has(tool.selectedTool),
    previews: controller.previews(),
    editingTextId: editing?.kind === 'text' ? editing.id : null,
    editingShapeTextId: editing?.kind === 'shape' ? editing.id : null,
    isPanning,
    imageCache,
  });
  const latestState = useRef(renderState);
  latestState.current = renderState;

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    mounted.current = true;
    canvasRenderer.attach(canvas);
    // An image item finished decoding: the scene is drawn again with it.
    const loaded = () => canvasRenderer.markStaticDirty(latestState.current);
    canvas.addEventListener('imageloaded', loaded);
    return () => {
      mounted.current = false;
      canvas.removeEventListener('imageloaded', loaded);
      canvasRenderer.detach();
      if (hoverFrame.current !== null) cancelAnimationFrame(hoverFrame.current);
      hoverFrame.current = null;
    };
  }, []);

  const lastKey = useRef<readonly unknown[] | null>(null);
  useEffect(() => {
    const key = [...sceneKey(renderState), dpr];
    if (!sameKey(lastKey.current, key)) canvasRenderer.markStaticDirty(renderState);
    canvasRenderer.markDynamicDirty(renderState);
    lastKey.current = key;
  });

  useItemCacheRelease(shapes, imageCache);

  // The bounding rectangle is read again after a resize, a scroll or a tool change.
  useEffect(() => {
    const reset = () => (rect.current = null);
    window.addEventListener('scroll', reset, true);
    return () => window.removeEventListener('scroll', reset, true);
  }, []);
  useEffect(() => {
    rect.current = null;
    if (tool.selectedTool !== 'text' && tool.selectedTool !== 'select') controller.text.commit(true);
  }, [tool.selectedTool, controller]);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      burst.keyDown(e);
      handleSurfaceKey({ controller, clipboard, burst, whiteboard: false }, e);
    };
    const onUp = (e: KeyboardEvent) => burst.keyUp(e);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onUp, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keyup', onUp, true);
      burst.end();
    };
  }, [controller, clipboard, burst]);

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
    if (!p) return;
    // The right button draws no spotlight and picks none up.
    if (e.button === 2 && !controller.magnifier.at(p) && (tool.selectedTool === 'spotlight' || spotlightAt(store, p)))
      return;
    // A press ends a nudge burst, so the nudge and what the press starts are separate undo steps.
    burst.end();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    controller.pointerDown(p, mods(e), e.detail);
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const at = local(e);
    if (!at) return;
    const p = controller.toCanvas(at.x, at.y);
    const t = tool;
    const look = ringFor(
      t.selectedTool,
      t.eraserMode,
      t.eraserSize,
      store.getState(),
      p,
      scale,
      !!viewTransform && !clipToImageBounds,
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
  const origin = rect.current ?? canvasRef.current?.getBoundingClientRect();
  const quickShape = controller.quickShape && {
    ...controller.quickShape,
    displayX: controller.quickShape.displayX + (origin?.left ?? 0),
    displayY: controller.quickShape.displayY + (origin?.top ?? 0),
  };

  return (
    <>
      <canvas
        ref={canvasRef}
        data-testid="shape-canvas"
        width={width}
        height={height}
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
      <TextEditorOverlay controller={controller} variant="editor" />
      <DeleteButton controller={controller} state={shapes} />
      <RotateTooltip controller={controller} rotating={shapes.isRotating} />
      <QuickShapePopup
        pinned
        popup={quickShape}
        onSelect={(kind: QuickShapeKind) => controller.applyQuickShape(kind)}
        onCancel={() => {
          controller.quickShape = null;
          controller.notify();
        }}
      />
    </>
  );
}
