// The editor store's drawing surface: one canvas handed to the render engine, pointer and key
// input through the surface controller, and the overlays the surface draws itself. The host
// (the annotation overlay window) places it and says what lies under the annotations.
import { useLayoutEffect, useMemo, useRef, type ReactNode } from 'react';
import { engineLog } from '../log';
import type { ViewTransform } from '../renderer';
import { useItemStore, useShapes } from '../store';
import { useTool } from '../tools';
import { useDecodedImage } from './canvasHooks';
import type { SurfaceController } from './controller';
import type { CaptureZoomRegion } from './magnifier';
import { DeleteButton } from './overlays/DeleteButton';
import { RotateTooltip } from './overlays/RotateTooltip';
import { TextEditorOverlay } from './overlays/TextEditorOverlay';
import { spotlightAt } from './spotlight';
import { useSurfaceCanvas } from './useSurfaceCanvas';
import { useSurfaceController } from './useSurfaceController';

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
  /** The host's own controls over the drawing, placed through the surface's controller. */
  overlays?: (controller: SurfaceController) => ReactNode;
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
  const screenshot = useDecodedImage(canvasMode === 'whiteboard' ? null : (props.screenshotDataUrl ?? null));
  useLayoutEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);
  const parts = useSurfaceCanvas({
    canvasRef,
    store,
    shapes,
    tool,
    controller,
    whiteboard: false,
    scene: {
      size: { width, height },
      display: { width: displayWidth, height: displayHeight },
      viewTransform,
      screenshot,
      overlays: true,
      isPanning,
    },
    scale,
    effectsOnImagesOnly: !!viewTransform && !clipToImageBounds,
    // The right button draws no spotlight and picks none up.
    acceptPress: (e, p) =>
      !(e.button === 2 && !controller.magnifier.at(p) && (tool.selectedTool === 'spotlight' || spotlightAt(store, p))),
  });

  return (
    <>
      {parts.canvas('shape-canvas', displayWidth, displayHeight)}
      {parts.ring}
      <TextEditorOverlay controller={controller} variant="editor" />
      <DeleteButton controller={controller} state={shapes} />
      <RotateTooltip controller={controller} rotating={shapes.isRotating} />
      {props.overlays?.(controller)}
      {parts.quickShape}
    </>
  );
}
