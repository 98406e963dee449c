// The screenshot editor's canvas: the drawing engine's surface in the editor's profile over the
// screenshot. The screenshot lies under the engine's transparent scene canvas, so annotations
// (erasers included) never touch its pixels; an interaction canvas above carries selection aids,
// previews and spotlights, and a watermark layer covers what the screenshot paints.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { canvasRenderer, type ViewTransform } from '../../engine/renderer';
import { useItemStore, useShapes } from '../../engine/store';
import {
  CalloutLabelLayer,
  DeleteButton,
  RotateTooltip,
  TextEditorOverlay,
  useSurfaceCanvas,
  useCalloutDrops,
  useSurfaceController,
  type CaptureZoomRegion,
} from '../../engine/surface';
import { useTool } from '../../engine/tools';
import { frontendLogger, isInShell } from '../../core';
import { drawWatermark, type WatermarkSettings } from '../watermark';
import { useCanvasExport } from '../view/CanvasExportProvider';
import { exportEditorPicture } from './exportImage';
import { ItemBars } from './ItemBars';

interface ScreenshotCanvasProps {
  /** The screenshot's size in image pixels; every item coordinate is an image pixel. */
  width: number;
  height: number;
  /** The stage's size on screen in CSS pixels. */
  displayWidth: number;
  displayHeight: number;
  viewTransform: ViewTransform;
  clipToImageBounds?: boolean;
  screenshotDataUrl: string;
  /** The applied watermark's settings, or null when none is applied. */
  watermark?: WatermarkSettings | null;
  /** Told the data URL once the screenshot is decoded and two frames have passed. */
  onBackgroundImageRendered?(dataUrl: string): void;
}

const twoFrames = (task: () => void): (() => void) => {
  let second = 0;
  const first = requestAnimationFrame(() => {
    second = requestAnimationFrame(task);
  });
  return () => {
    cancelAnimationFrame(first);
    cancelAnimationFrame(second);
  };
};

export function ScreenshotCanvas(props: ScreenshotCanvasProps) {
  const { width, height, displayWidth, displayHeight, viewTransform, screenshotDataUrl } = props;
  const clip = props.clipToImageBounds ?? true;
  const store = useItemStore('editor');
  const shapes = useShapes();
  const tool = useTool();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const interactionRef = useRef<HTMLCanvasElement>(null);
  const watermarkRef = useRef<HTMLCanvasElement>(null);
  // The screenshot is decoded once, by the image element the view shows; the engine samples it.
  const [decoded, setDecoded] = useState<{ url: string; img: HTMLImageElement } | null>(null);
  const screenshot = decoded && decoded.url === screenshotDataUrl ? decoded.img : null;
  const screenshotRef = useRef(screenshot);
  screenshotRef.current = screenshot;

  // Magnifier insets sample the screenshot itself, one image pixel per item unit.
  const captureZoomRegion = useCallback<CaptureZoomRegion>(() => {
    const image = screenshotRef.current;
    return Promise.resolve(image ? { source: image, sourceScale: image.naturalWidth / width } : null);
  }, [width]);
  const controller = useSurfaceController(store, tool, {
    surface: 'editor',
    camera: viewTransform,
    size: { width, height },
    clipToImageBounds: clip,
    captureZoomRegion,
    log: (line) => frontendLogger.info(line),
    inShell: isInShell,
  });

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
      isPanning: false,
    },
    scale: viewTransform.effectiveScale,
    effectsOnImagesOnly: false,
    // The editor view's one key table gives the letters; Tab, duplicate and brackets act here.
    keys: { letters: false, ordering: true },
  });

  // Callout variants dragged from the callout panel land here, numbered as the tool numbers them.
  const toolRef = useRef(tool);
  toolRef.current = tool;
  const getCanvas = useCallback(() => canvasRef.current, []);
  const getCalloutDefaults = useCallback(() => toolRef.current.calloutDefaults, []);
  useCalloutDrops(controller, getCanvas, getCalloutDefaults);

  useLayoutEffect(() => {
    const canvas = interactionRef.current;
    if (!canvas) return;
    canvasRenderer.attachDynamic(canvas);
    return () => canvasRenderer.detachDynamic();
  }, []);

  // The painted notice: a new data URL starts the wait again, an unmount cancels it.
  const onRendered = useRef(props.onBackgroundImageRendered);
  onRendered.current = props.onBackgroundImageRendered;
  useEffect(() => {
    if (!screenshot) return;
    return twoFrames(() => onRendered.current?.(screenshotDataUrl));
  }, [screenshot, screenshotDataUrl]);

  // The watermark shows only where the screenshot has pixels.
  const watermark = props.watermark ?? null;
  useEffect(() => {
    const canvas = watermarkRef.current;
    if (!canvas || !watermark || !screenshot) return;
    const f = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(displayWidth * f));
    canvas.height = Math.max(1, Math.round(displayHeight * f));
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(canvas.width / width, 0, 0, canvas.height / height, 0, 0);
    drawWatermark(ctx, width, height, watermark);
    ctx.globalCompositeOperation = 'destination-in';
    ctx.drawImage(screenshot, 0, 0, width, height);
    ctx.globalCompositeOperation = 'source-over';
  }, [watermark, screenshot, displayWidth, displayHeight, width, height]);

  const exporter = useCanvasExport();
  const latest = useRef({ displayWidth, watermark, screenshot });
  latest.current = { displayWidth, watermark, screenshot };
  const imageCache = parts.imageCache;
  const handle = useMemo(
    () => ({
      exportToDataURL(format: 'png' | 'jpeg'): string | null {
        const { displayWidth: shown, watermark: mark, screenshot: image } = latest.current;
        if (!(shown > 0) || !image) return null;
        const state = store.getState();
        return exportEditorPicture(
          {
            screenshot: image,
            width,
            height,
            lists: state,
            spotlights: state.spotlights,
            zooms: state.zooms,
            images: imageCache,
            watermark: mark,
          },
          format,
        );
      },
    }),
    [store, width, height, imageCache],
  );
  useEffect(() => {
    exporter?.register(handle);
    return () => exporter?.register(null);
  }, [exporter, handle, displayWidth]);

  const layer = { position: 'absolute' as const, left: 0, top: 0, width: displayWidth, height: displayHeight };
  return (
    <div
      data-testid="screenshot-canvas"
      data-tool={tool.selectedTool}
      data-image-width={width}
      data-image-height={height}
      data-shapes={shapes.shapes.length}
      data-arrows={shapes.arrowStrokes.length}
      data-pens={shapes.penStrokes.length}
      data-texts={shapes.textItems.length}
      tabIndex={0}
      style={{ ...layer, outline: 'none' }}
    >
      <img
        src={screenshotDataUrl}
        alt="Captured screenshot"
        draggable={false}
        onLoad={(e) => setDecoded({ url: screenshotDataUrl, img: e.currentTarget })}
        onError={() => console.error('Screenshot could not be decoded:', screenshotDataUrl.slice(0, 32))}
        style={{ ...layer, pointerEvents: 'none', userSelect: 'none' }}
      />
      {parts.canvas('editor-scene-canvas', displayWidth, displayHeight)}
      {watermark && (
        <canvas ref={watermarkRef} data-testid="editor-watermark" style={{ ...layer, pointerEvents: 'none' }} />
      )}
      <canvas
        ref={interactionRef}
        data-testid="editor-interaction-canvas"
        width={Math.max(1, Math.round(displayWidth))}
        height={Math.max(1, Math.round(displayHeight))}
        style={{ ...layer, pointerEvents: 'none' }}
      />
      {parts.ring}
      <TextEditorOverlay controller={controller} variant="editor" />
      <CalloutLabelLayer controller={controller} />
      <DeleteButton controller={controller} state={shapes} />
      <RotateTooltip controller={controller} rotating={shapes.isRotating} />
      <ItemBars controller={controller} state={shapes} tool={tool.selectedTool} origin={parts.origin} />
      {parts.quickShape}
    </div>
  );
}
