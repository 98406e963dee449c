// The canvas area of the whiteboard: the camera (zoom and pan), its gestures (wheel, hand tool,
// Space and middle-button drags, zoom keys), the viewport size, the two canvases, and the text
// recognised in its images.
import {
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  useSyncExternalStore,
  type PointerEvent as ReactPointerEvent,
  type ReactNode,
} from 'react';
import { isEditableTarget } from '../engine/keys';
import { canvasRenderer } from '../engine/renderer';
import { useItemStore, useWhiteboardShapes } from '../engine/store';
import { useWhiteboardOcr, useZoomShortcuts } from '../ocr';
import { useWhiteboardTool } from '../engine/tools';
import { applyWheel, normaliseWheel, viewTransformOf, zoomStep, type CameraView } from './camera';
import { boardView } from './boardView';
import { WhiteboardCanvas } from './WhiteboardCanvas';

export interface WhiteboardAreaHandle {
  view: CameraView;
  viewport: { width: number; height: number };
  zoomIn(): void;
  zoomOut(): void;
  reset(): void;
}

export interface WhiteboardAreaProps {
  /** Told the camera and its step actions whenever the view changes (the zoom controls read it). */
  onView?(handle: WhiteboardAreaHandle): void;
  /**
   * True while a mode switch rearranges the window behind its veil. Sizes seen meanwhile (the
   * launcher's, the editor's minimum) were never shown with the drawing: the growth to the
   * whiteboard's size must not move it.
   */
  settling?: boolean;
  /** Layers and panels over the canvas (the view's tool bar, zoom controls, watermark). */
  children?: ReactNode;
}

const BOARD_BACKGROUND = '#EEEEF4';

/** The wheel moves the camera in small steps; it counts as a pan until it has rested this long. */
export const WHEEL_REST_MS = 150;

const setView = (next: CameraView | ((v: CameraView) => CameraView)) =>
  boardView.set(typeof next === 'function' ? next(boardView.get()) : next);

interface Pan {
  pointerId: number;
  startX: number;
  startY: number;
  panX: number;
  panY: number;
}

export function WhiteboardArea({ onView, settling = false, children }: WhiteboardAreaProps) {
  const areaRef = useRef<HTMLDivElement>(null);
  const interactionRef = useRef<HTMLCanvasElement>(null);
  // The camera is the board's, not this view's: it is there again when the board is entered again.
  const view = useSyncExternalStore(boardView.subscribe, boardView.get);

  const [viewport, setViewport] = useState({ width: 0, height: 0 });
  const [spaceHeld, setSpaceHeld] = useState(false);
  const [pan, setPan] = useState<Pan | null>(null);
  // While the wheel moves the camera the scene is shown from the engine's last full pass, moved or
  // scaled, and drawn in full once the wheel rests: a full pass per wheel event cannot keep up.
  const [wheeling, setWheeling] = useState(false);
  const wheelRest = useRef<ReturnType<typeof setTimeout> | null>(null);
  const store = useItemStore('whiteboard');
  const tool = useWhiteboardTool();
  const settlingNow = useRef(settling);
  settlingNow.current = settling;

  const measure = useCallback((veiled: boolean) => {
    const el = areaRef.current;
    if (!el) return;
    const next = { width: el.clientWidth, height: el.clientHeight };
    boardView.measured(next, veiled);
    setViewport(next);
  }, []);

  useLayoutEffect(() => {
    const el = areaRef.current;
    if (!el) return;
    const observer = new ResizeObserver(() => measure(settlingNow.current));
    observer.observe(el);
    return () => observer.disconnect();
  }, [measure]);

  // When the veil lowers, the size now (read from layout, not from an observer that may report it
  // a frame later) is the one the drawing is shown at.
  useLayoutEffect(() => {
    if (!settling) measure(false);
  }, [settling, measure]);

  useEffect(() => {
    onView?.({
      view,
      viewport,
      zoomIn: () => setView((v) => zoomStep(v, viewport, 'in')),
      zoomOut: () => setView((v) => zoomStep(v, viewport, 'out')),
      reset: () => setView((v) => zoomStep(v, viewport, 'reset')),
    });
  }, [view, viewport, onView]);

  // The wheel listener must not be passive: every wheel event's default is prevented.
  useEffect(() => {
    const el = areaRef.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const r = el.getBoundingClientRect();
      const vp = { width: el.clientWidth, height: el.clientHeight };
      const input = {
        ...normaliseWheel(e as WheelEvent & { wheelDeltaX?: number; wheelDeltaY?: number }),
        ctrlKey: e.ctrlKey,
        metaKey: e.metaKey,
      };
      setView((v) => applyWheel(v, vp, input, e.clientX - r.left, e.clientY - r.top));
      setWheeling(true);
      if (wheelRest.current !== null) clearTimeout(wheelRest.current);
      wheelRest.current = setTimeout(() => {
        wheelRest.current = null;
        setWheeling(false);
      }, WHEEL_REST_MS);
    };
    el.addEventListener('wheel', onWheel, { passive: false });
    return () => {
      el.removeEventListener('wheel', onWheel);
      if (wheelRest.current !== null) clearTimeout(wheelRest.current);
    };
  }, []);

  const zoomBy = (action: 'in' | 'out') => {
    const el = areaRef.current;
    const vp = el ? { width: el.clientWidth, height: el.clientHeight } : viewport;
    setView((v) => zoomStep(v, vp, action));
  };
  useZoomShortcuts({
    onZoomIn: () => zoomBy('in'),
    onZoomOut: () => zoomBy('out'),
    onZoomReset: () => setView((v) => zoomStep(v, viewport, 'reset')),
    shouldSkip: () => store.getState().isEditingShapeText,
  });

  useEffect(() => {
    const onDown = (e: KeyboardEvent) => {
      const fromField = isEditableTarget(e.target);
      if (e.code === 'Space' && !fromField && !store.getState().isEditingShapeText) {
        e.preventDefault();
        if (!e.repeat) setSpaceHeld(true);
      }
    };
    const onUp = (e: KeyboardEvent) => {
      if (e.code !== 'Space') return;
      setSpaceHeld(false);
      setPan(null);
    };
    window.addEventListener('keydown', onDown, true);
    window.addEventListener('keyup', onUp, true);
    return () => {
      window.removeEventListener('keydown', onDown, true);
      window.removeEventListener('keyup', onUp, true);
    };
  }, [store, viewport]);

  // The interaction canvas is attached once the area has a size, and again only if it loses it.
  const sized = viewport.width > 0 && viewport.height > 0;
  useLayoutEffect(() => {
    const canvas = interactionRef.current;
    if (!canvas) return;
    canvasRenderer.attachDynamic(canvas);
    return () => canvasRenderer.detachDynamic();
  }, [sized]);

  const startPan = (e: ReactPointerEvent<HTMLElement>) => {
    e.currentTarget.setPointerCapture?.(e.pointerId);
    setPan({ pointerId: e.pointerId, startX: e.clientX, startY: e.clientY, panX: view.panX, panY: view.panY });
  };
  const movePan = (e: ReactPointerEvent<HTMLElement>) => {
    if (!pan || e.pointerId !== pan.pointerId) return;
    setView((v) => ({ ...v, panX: pan.panX + e.clientX - pan.startX, panY: pan.panY + e.clientY - pan.startY }));
  };
  const endPan = (e: ReactPointerEvent<HTMLElement>) => {
    if (pan && e.pointerId === pan.pointerId) setPan(null);
  };

  const handMode = tool.selectedTool === 'hand' || spaceHeld;
  const cursor = handMode ? (pan ? 'grabbing' : 'grab') : 'default';
  const ready = viewport.width > 0 && viewport.height > 0;
  const viewTransform = viewTransformOf(view, viewport);
  const { whiteboardImages } = useWhiteboardShapes();
  const ocr = useWhiteboardOcr({
    images: whiteboardImages,
    zoom: viewTransform.effectiveScale,
    offsetX: viewTransform.offsetX,
    offsetY: viewTransform.offsetY,
    viewWidth: viewport.width,
    viewHeight: viewport.height,
    container: areaRef,
    // Lines are picked with the selection tool; every other tool draws over them as usual.
    pointerEnabled: tool.selectedTool === 'select' && !handMode,
  });

  return (
    <div
      ref={areaRef}
      data-testid="whiteboard-area"
      style={{
        position: 'relative',
        width: '100%',
        height: '100%',
        overflow: 'hidden',
        cursor,
        // A plain board: no grid or pattern behind the drawing.
        background: BOARD_BACKGROUND,
      }}
      onPointerDownCapture={(e) => {
        if (e.button !== 1) {
          ocr.pointer.onPointerDownCapture(e);
          return;
        }
        // The middle button pans anywhere, before the surface sees the press.
        e.preventDefault();
        e.stopPropagation();
        startPan(e);
      }}
      onPointerMove={(e) => {
        movePan(e);
        ocr.pointer.onPointerMove(e);
      }}
      onPointerLeave={ocr.pointer.onPointerLeave}
      onContextMenuCapture={ocr.pointer.onContextMenuCapture}
      onPointerUp={endPan}
    >
      {ready && (
        <>
          <WhiteboardCanvas
            width={viewport.width}
            height={viewport.height}
            displayWidth={viewport.width}
            displayHeight={viewport.height}
            viewTransform={viewTransform}
            isPanning={pan !== null || wheeling}
          />
          <canvas
            ref={interactionRef}
            width={viewport.width}
            height={viewport.height}
            style={{
              position: 'absolute',
              left: 0,
              top: 0,
              width: viewport.width,
              height: viewport.height,
              pointerEvents: 'none',
            }}
          />
        </>
      )}
      {ocr.boxes}
      {ocr.progress}
      {handMode && (
        <div
          data-testid="whiteboard-pan-layer"
          style={{ position: 'absolute', inset: 0, cursor, zIndex: 30 }}
          onPointerDown={(e) => {
            if (e.button === 0) startPan(e);
          }}
        />
      )}
      {children}
    </div>
  );
}
