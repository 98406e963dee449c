// The whiteboard's drawing surface: the scene canvas handed to the render engine, pointer and
// key input through the surface controller, and the overlays it draws itself.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type PointerEvent as ReactPointerEvent,
} from 'react';
import { QuickShapePopup } from '../engine/connectors';
import type { QuickShapeKind } from '../engine/connectors';
import { useArrowKeyNudge, NudgeBurst } from '../engine/keys';
import { canvasRenderer, type ViewTransform } from '../engine/renderer';
import { useItemStore, useWhiteboardShapes } from '../engine/store';
import {
  buildRenderState,
  DeleteButton,
  EFFECT_TOOLS,
  handleSurfaceKey,
  nudgeSelection,
  placeRing,
  ringFor,
  RotateTooltip,
  sameKey,
  sceneKey,
  SurfaceClipboard,
  TextEditorOverlay,
  useItemCacheRelease,
  usePixelRatio,
  useSurfaceController,
} from '../engine/surface';
import { useWhiteboardTool } from '../engine/tools';
import { frontendLogger, isInShell } from '../shell';
import { CalloutLabelLayer, useCalloutDrops } from './CalloutLayer';
import { ItemOptionBars } from './ItemOptionBars';

export interface WhiteboardCanvasProps {
  width: number;
  height: number;
  displayWidth: number;
  displayHeight: number;
  viewTransform: ViewTransform;
  isPanning: boolean;
}

const canvasOrigin = (canvas: HTMLCanvasElement | null) => {
  const r = canvas?.getBoundingClientRect();
  return { left: r?.left ?? 0, top: r?.top ?? 0 };
};

/**
 * A callout placed by a press gets its label editor this long after the press, once the press
 * has stopped moving focus about; opened at once, the editor would lose its focus and close.
 */
const NEW_CALLOUT_LABEL_DELAY_MS = 50;

export function WhiteboardCanvas(props: WhiteboardCanvasProps) {
  const { width, height, viewTransform, isPanning } = props;
  const store = useItemStore('whiteboard');
  const shapes = useWhiteboardShapes();
  const tool = useWhiteboardTool();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const controller = useSurfaceController(store, tool, {
    surface: 'whiteboard',
    camera: viewTransform,
    size: { width, height },
    log: (line) => frontendLogger.info(line),
    inShell: isInShell,
  });
  const clipboard = useMemo(() => new SurfaceClipboard(), []);
  const burst = useMemo(() => new NudgeBurst(() => store.saveSnapshot()), [store]);
  const imageCache = useMemo(() => new Map<string, HTMLImageElement>(), []);
  const rect = useRef<DOMRect | null>(null);
  const ringRef = useRef<HTMLDivElement>(null);
  const hoverFrame = useRef<number | null>(null);
  const pendingHover = useRef<{ x: number; y: number } | null>(null);
  const dpr = usePixelRatio(() => (rect.current = null));
  // The new callout whose label editor waits for the placing press to be over.
  const [labelHeld, setLabelHeld] = useState<string | null>(null);
  const labelTimer = useRef<ReturnType<typeof setTimeout> | null>(null);

  const editing = controller.text.editing;
  const renderState = buildRenderState({
    state: shapes,
    drawables: store.getAllDrawables(),
    size: { width, height },
    viewTransform,
    tool: tool.selectedTool,
    effectTool: EFFECT_TOOLS.has(tool.selectedTool),
    previews: controller.previews(),
    editingTextId: editing?.kind === 'text' ? editing.id : null,
    editingShapeTextId: editing?.kind === 'shape' ? editing.id : null,
    isPanning,
    imageCache,
  });

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    canvasRenderer.attach(canvas);
    return () => {
      canvasRenderer.detach();
      if (hoverFrame.current !== null) cancelAnimationFrame(hoverFrame.current);
      if (labelTimer.current !== null) clearTimeout(labelTimer.current);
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

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      burst.keyDown(e);
      handleSurfaceKey({ controller, clipboard, burst, whiteboard: true }, e);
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

  const toolRef = useRef(tool);
  toolRef.current = tool;
  const getCanvas = useCallback(() => canvasRef.current, []);
  const getCalloutDefaults = useCallback(() => toolRef.current.calloutDefaults, []);
  useCalloutDrops(controller, getCanvas, getCalloutDefaults);

  const toCanvas = (e: { clientX: number; clientY: number }) => {
    const canvas = canvasRef.current!;
    rect.current ??= canvas.getBoundingClientRect();
    return controller.toCanvas(e.clientX - rect.current.left, e.clientY - rect.current.top);
  };
  const mods = (e: ReactPointerEvent) => ({ shift: e.shiftKey, ctrl: e.ctrlKey, meta: e.metaKey, alt: e.altKey });

  const onPointerDown = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    if (e.button === 1) return;
    // A press ends a nudge burst, so the nudge and what the press starts are separate undo steps.
    burst.end();
    e.currentTarget.setPointerCapture?.(e.pointerId);
    const labelBefore = controller.calloutLabel;
    const placing = tool.selectedTool === 'callout';
    controller.pointerDown(toCanvas(e), mods(e), e.detail);
    const placed = controller.calloutLabel;
    if (placing && placed && placed !== labelBefore) {
      setLabelHeld(placed);
      if (labelTimer.current !== null) clearTimeout(labelTimer.current);
      labelTimer.current = setTimeout(() => {
        labelTimer.current = null;
        setLabelHeld(null);
      }, NEW_CALLOUT_LABEL_DELAY_MS);
    }
  };
  const onPointerMove = (e: ReactPointerEvent<HTMLCanvasElement>) => {
    const p = toCanvas(e);
    const t = tool;
    placeRing(
      ringRef.current,
      ringFor(t.selectedTool, t.eraserMode, t.eraserSize, store.getState(), p, viewTransform.effectiveScale),
      e.clientX - rect.current!.left,
      e.clientY - rect.current!.top,
    );
    if (controller.gesture.kind !== 'idle') return controller.pointerMove(p, mods(e));
    // Hover work runs at most once a frame, on the latest position.
    pendingHover.current = p;
    if (hoverFrame.current !== null) return;
    hoverFrame.current = requestAnimationFrame(() => {
      hoverFrame.current = null;
      if (pendingHover.current) controller.hover(pendingHover.current);
    });
  };
  const onPointerUp = (e: ReactPointerEvent<HTMLCanvasElement>) => controller.pointerUp(toCanvas(e), mods(e));
  const onDoubleClick = (e: React.MouseEvent<HTMLCanvasElement>) => {
    const canvas = canvasRef.current!;
    rect.current ??= canvas.getBoundingClientRect();
    const r = rect.current;
    controller.doubleClick(toCanvas(e), { x: e.clientX - r.left, y: e.clientY - r.top });
  };

  // The surface keeps the popup's point relative to the canvas; the pinned popup is placed in the window.
  const origin = canvasOrigin(canvasRef.current);
  const quickShape = controller.quickShape && {
    ...controller.quickShape,
    displayX: controller.quickShape.displayX + origin.left,
    displayY: controller.quickShape.displayY + origin.top,
  };

  return (
    <>
      <canvas
        ref={canvasRef}
        data-testid="whiteboard-canvas"
        width={width}
        height={height}
        style={{
          position: 'absolute',
          left: 0,
          top: 0,
          width: props.displayWidth,
          height: props.displayHeight,
          cursor: controller.cursor,
          touchAction: 'none',
        }}
        onPointerDown={onPointerDown}
        onPointerMove={onPointerMove}
        onPointerUp={onPointerUp}
        onPointerCancel={() => controller.cancel()}
        onPointerLeave={(e) => {
          placeRing(ringRef.current, null, 0, 0);
          // A captured drag goes on outside the canvas; otherwise the gesture and the hover end here.
          if (e.currentTarget.hasPointerCapture?.(e.pointerId)) return;
          if (hoverFrame.current !== null) cancelAnimationFrame(hoverFrame.current);
          hoverFrame.current = null;
          pendingHover.current = null;
          if (controller.gesture.kind !== 'idle') controller.pointerUp(toCanvas(e), mods(e));
          controller.pointerLeave();
        }}
        onDoubleClick={onDoubleClick}
      />
      <div
        ref={ringRef}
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
      <TextEditorOverlay controller={controller} variant="whiteboard" />
      <CalloutLabelLayer controller={controller} held={labelHeld} />
      <DeleteButton controller={controller} state={shapes} />
      <RotateTooltip controller={controller} rotating={shapes.isRotating} />
      <ItemOptionBars controller={controller} state={shapes} origin={origin} />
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
