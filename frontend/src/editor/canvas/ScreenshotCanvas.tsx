// The screenshot editor's canvas: the drawing engine's surface in the editor's profile over the
// screenshot. The screenshot lies under the engine's transparent scene canvas, so annotations
// (erasers included) never touch its pixels; an interaction canvas above carries selection aids,
// previews and spotlights, and a watermark layer covers what the screenshot paints.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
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
import { frontendLogger, isInShell, useNotice } from '../../core';
import { drawWatermark, type WatermarkSettings } from '../watermark';
import { useCanvasExport } from '../view/CanvasExportProvider';
import type { LiveFrame, LiveFrameSource } from '../view/EditorHost';
import { exportEditorPicture } from './exportImage';
import { ItemBars } from './ItemBars';
import { OverlayDeleteButtons } from './OverlayDeleteButtons';

interface ScreenshotCanvasProps {
  /** The screenshot's size in image pixels; every item coordinate is an image pixel. */
  width: number;
  height: number;
  /** The image's size on screen in CSS pixels. */
  displayWidth: number;
  displayHeight: number;
  /** Screen pixels per image pixel. */
  scale: number;
  /**
   * The part of the shown image in view, in its CSS pixels. The canvases cover only this part and
   * draw through a camera onto it, so a large zoom costs no more than the window's size.
   */
  viewport: { x: number; y: number; width: number; height: number };
  clipToImageBounds?: boolean;
  screenshotDataUrl: string;
  /** The applied watermark's settings, or null when none is applied. */
  watermark?: WatermarkSettings | null;
  /** Told the data URL once the screenshot is decoded and two frames have passed. */
  onBackgroundImageRendered?(dataUrl: string): void;
  /**
   * The capture the image belongs to: a new capture is told again even when its picture is the
   * same as the last one's (the same screen captured twice gives the same data URL).
   */
  renderKey?: string;
  /** A decoded picture newer than `screenshotDataUrl`, shown over it while the sizes agree. */
  liveFrame?: LiveFrameSource;
}

const NO_FRAME = () => null;
const NO_SUBSCRIPTION = () => () => {};

/** The live frame when there is one of the image's size (a crop's result is not a frame). */
function useLiveFrame(source: LiveFrameSource | undefined, width: number, height: number): LiveFrame | null {
  const frame = useSyncExternalStore(source?.subscribe ?? NO_SUBSCRIPTION, source?.get ?? NO_FRAME);
  return frame && frame.width === width && frame.height === height ? frame : null;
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
  const { width, height, displayWidth, displayHeight, viewport, scale, screenshotDataUrl } = props;
  const viewTransform = useMemo<ViewTransform>(
    () => ({ effectiveScale: scale, offsetX: -viewport.x, offsetY: -viewport.y }),
    [scale, viewport.x, viewport.y],
  );
  const clip = props.clipToImageBounds ?? true;
  const store = useItemStore('editor');
  const shapes = useShapes();
  const tool = useTool();
  const notice = useNotice();
  const canvasRef = useRef<HTMLCanvasElement>(null);
  const interactionRef = useRef<HTMLCanvasElement>(null);
  const watermarkRef = useRef<HTMLCanvasElement>(null);
  // The screenshot is decoded once, by the image element the view shows; the engine samples it.
  const [decoded, setDecoded] = useState<{ url: string; img: HTMLImageElement } | null>(null);
  const screenshot = decoded && decoded.url === screenshotDataUrl ? decoded.img : null;
  const screenshotRef = useRef(screenshot);
  screenshotRef.current = screenshot;
  const live = useLiveFrame(props.liveFrame, width, height);
  const liveRef = useRef(live);
  liveRef.current = live;
  const frameRef = useRef<HTMLCanvasElement>(null);
  // The frame is painted before the browser paints, in the same frame as the items drawn for it,
  // already scaled to the part in view: the page then shows it pixel for pixel, where a full-size
  // picture would be scaled again on every paint of the window.
  useLayoutEffect(() => {
    const canvas = frameRef.current;
    if (!canvas || !live) return;
    const f = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(viewport.width * f));
    const h = Math.max(1, Math.round(viewport.height * f));
    if (canvas.width !== w) canvas.width = w;
    if (canvas.height !== h) canvas.height = h;
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(scale * f, 0, 0, scale * f, -viewport.x * f, -viewport.y * f);
    ctx.drawImage(live.image, 0, 0, width, height);
    performance.mark('annotator:frame-drawn');
    return twoFrames(() => performance.mark('annotator:frame-painted'));
  }, [live, viewport, scale, width, height]);

  // Magnifier insets sample the picture shown, one image pixel per item unit.
  const captureZoomRegion = useCallback<CaptureZoomRegion>(() => {
    const frame = liveRef.current;
    if (frame) return Promise.resolve({ source: frame.image, sourceScale: 1, origin: { x: 0, y: 0 } });
    const image = screenshotRef.current;
    return Promise.resolve(
      image ? { source: image, sourceScale: image.naturalWidth / width, origin: { x: 0, y: 0 } } : null,
    );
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
      display: { width: viewport.width, height: viewport.height },
      viewTransform,
      // Effects sample the picture shown.
      screenshot: live?.image ?? screenshot,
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
  const renderKey = props.renderKey;
  useEffect(() => {
    if (!screenshot) return;
    return twoFrames(() => onRendered.current?.(screenshotDataUrl));
  }, [screenshot, screenshotDataUrl, renderKey]);

  // The watermark shows only where the screenshot has pixels.
  const watermark = props.watermark ?? null;
  useEffect(() => {
    const canvas = watermarkRef.current;
    if (!canvas || !watermark || !screenshot) return;
    const f = window.devicePixelRatio || 1;
    canvas.width = Math.max(1, Math.round(viewport.width * f));
    canvas.height = Math.max(1, Math.round(viewport.height * f));
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    ctx.setTransform(scale * f, 0, 0, scale * f, -viewport.x * f, -viewport.y * f);
    drawWatermark(ctx, width, height, watermark);
    ctx.globalCompositeOperation = 'destination-in';
    ctx.drawImage(screenshot, 0, 0, width, height);
    ctx.globalCompositeOperation = 'source-over';
  }, [watermark, screenshot, viewport, scale, width, height]);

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
  const inView = { position: 'absolute' as const, left: 0, top: 0, width: viewport.width, height: viewport.height };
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
      data-spotlights={shapes.spotlights.length}
      data-zooms={shapes.zooms.length}
      tabIndex={0}
      style={{ ...layer, outline: 'none' }}
    >
      <img
        src={screenshotDataUrl}
        alt="Captured screenshot"
        draggable={false}
        onLoad={(e) => setDecoded({ url: screenshotDataUrl, img: e.currentTarget })}
        onError={() => console.error('Screenshot could not be decoded:', screenshotDataUrl.slice(0, 32))}
        // Under a live frame the image is not painted at all.
        style={{ ...layer, pointerEvents: 'none', userSelect: 'none', visibility: live ? 'hidden' : undefined }}
      />
      <div
        data-testid="editor-stage"
        style={{
          position: 'absolute',
          left: viewport.x,
          top: viewport.y,
          width: viewport.width,
          height: viewport.height,
        }}
      >
        {live && <canvas ref={frameRef} data-testid="editor-live-frame" style={{ ...inView, pointerEvents: 'none' }} />}
        {parts.canvas('editor-scene-canvas', viewport.width, viewport.height)}
        {watermark && (
          <canvas ref={watermarkRef} data-testid="editor-watermark" style={{ ...inView, pointerEvents: 'none' }} />
        )}
        <canvas
          ref={interactionRef}
          data-testid="editor-interaction-canvas"
          width={Math.max(1, Math.round(viewport.width))}
          height={Math.max(1, Math.round(viewport.height))}
          style={{ ...inView, pointerEvents: 'none' }}
        />
        {parts.ring}
        <TextEditorOverlay controller={controller} variant="editor" />
        <CalloutLabelLayer controller={controller} />
        <DeleteButton controller={controller} state={shapes} />
        <RotateTooltip controller={controller} rotating={shapes.isRotating} />
        <ItemBars
          controller={controller}
          state={shapes}
          tool={tool}
          origin={parts.origin}
          notify={(text) => notice.showNotice(text)}
        />
        <OverlayDeleteButtons
          controller={controller}
          state={shapes}
          tool={tool.selectedTool}
          activeSpotlightId={tool.activeSpotlightId}
          onSpotlightRemoved={(id) => {
            if (tool.activeSpotlightId !== id) return;
            tool.setActiveSpotlightId(null);
            tool.setIsSpotlightPopupOpen(false);
          }}
        />
        {parts.quickShape}
      </div>
      {notice.notice}
    </div>
  );
}
