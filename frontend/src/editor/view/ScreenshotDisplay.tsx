// The editor mode's body: the screenshot sized, zoomed and scrolled, the engine's canvas over it,
// the crop tool, pasted images, the tool bar and the zoom control, and the notice that a new
// capture has been painted.
import { useCallback, useEffect, useLayoutEffect, useRef, useState, useSyncExternalStore } from 'react';
import { dispatchWindowEvent } from '../../core/events';
import { useItemStore } from '../../engine/store';
import { useTool } from '../../engine/tools';
import { useEditorHost, type ImageText, type ImageTextOptions } from './EditorHost';
import { ScreenshotCanvas } from '../canvas/ScreenshotCanvas';
import { ScreenshotToolbar, POPUP_GROUPS, type ToolbarPopup } from '../toolbar/ScreenshotToolbar';
import { VerticalToolColumn } from '../toolbar/VerticalToolColumn';
import { useWatermark } from '../watermark';
import { CanvasFallback } from './CanvasFallback';
import { CropOverlay } from './CropOverlay';
import { annotationAt } from './pressTarget';
import { baseDisplaySize, visiblePart, type Placement, type Size } from './layout';
import { atFit, fitZoomOf, stepZoom, toggleFit } from './zoom';
import { useCropApply } from './useCropApply';
import { useEditorKeys } from './useEditorKeys';
import { usePastedImages } from './usePastedImages';
import { useZoomGestures } from './useZoomGestures';
import { useZoom } from './ZoomProvider';
import { ZoomControl } from './ZoomControl';
import { theme } from '../../theme/tokens';

/** The base size waits this long after a new screenshot, so the window has its editor size. */
const LAYOUT_DELAY_MS = 50;

const windowSize = (): Size => ({ width: window.innerWidth, height: window.innerHeight });

const NO_POINTER: ImageText['pointer'] = {
  onPointerMove: () => {},
  onPointerLeave: () => {},
  onPointerDownCapture: () => {},
  onContextMenuCapture: () => {},
};
const NO_TEXT: ImageText = { boxes: null, progress: null, pointer: NO_POINTER };
function useNoImageText(_o: ImageTextOptions): ImageText {
  return NO_TEXT;
}

/** The capture each editor store was last shown with. */
const shownCapture = new WeakMap<object, string>();

export function ScreenshotDisplay() {
  const flow = useEditorHost();
  const shot = flow.screenshot;
  const zoom = useZoom();
  const store = useItemStore('editor');
  const tool = useTool();
  const watermark = useWatermark();
  const [popup, setPopupState] = useState<ToolbarPopup>(null);
  const popupRef = useRef<ToolbarPopup>(null);
  const setPopup = useCallback((p: ToolbarPopup) => {
    popupRef.current = p;
    setPopupState(p);
  }, []);
  const [base, setBase] = useState<Size | null>(null);
  const [win, setWin] = useState<Size>(windowSize);
  const remembered = useRef<number | null>(null);
  const [, bump] = useState(0);
  const scrollRef = useRef<HTMLDivElement>(null);

  // The base display size, 50 ms after the screenshot changes and on every resize.
  useEffect(() => {
    if (!shot) return;
    const timer = setTimeout(() => {
      const w = windowSize();
      setWin(w);
      setBase(baseDisplaySize(shot, window.devicePixelRatio || 1, w, shot.isScrollCapture));
    }, LAYOUT_DELAY_MS);
    return () => clearTimeout(timer);
  }, [shot]);
  useEffect(() => {
    const onResize = () => {
      const w = windowSize();
      setWin(w);
      if (shot) setBase(baseDisplaySize(shot, window.devicePixelRatio || 1, w, shot.isScrollCapture));
    };
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, [shot]);

  // A new capture starts at zoom 1 without spotlights or insets; a crop or a new frame keeps the zoom.
  // The capture last shown is the store's, not this view's: coming back from the whiteboard mounts
  // the view again on the same capture, whose spotlights and insets stay.
  const { resetZoom } = zoom;
  const { setActiveSpotlightId } = tool;
  const captureId = shot?.captureId;
  useEffect(() => {
    if (!captureId || captureId === shownCapture.get(store)) return;
    shownCapture.set(store, captureId);
    resetZoom();
    remembered.current = null;
    store.setSpotlights([], 'skip');
    store.setZooms([], 'skip');
    setActiveSpotlightId(null);
  }, [captureId, store, resetZoom, setActiveSpotlightId]);

  const display = base ? { width: base.width * zoom.zoomLevel, height: base.height * zoom.zoomLevel } : null;

  // Text recognised on the image follows what is in view; nothing is read while capturing.
  const imageBox = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<{ left: number; top: number; width: number; height: number } | null>(null);
  const shownWidth = display?.width;
  const shownHeight = display?.height;
  useEffect(() => {
    const el = scrollRef.current;
    if (!el || shownWidth === undefined || shownHeight === undefined) return;
    const measure = () =>
      setView({
        left: el.scrollLeft,
        top: el.scrollTop,
        width: Math.min(el.clientWidth, shownWidth),
        height: Math.min(el.clientHeight, shownHeight),
      });
    measure();
    el.addEventListener('scroll', measure, { passive: true });
    return () => el.removeEventListener('scroll', measure);
  }, [shownWidth, shownHeight]);
  const attachments = useSyncExternalStore(store.subscribe, () => store.getState().screenshotImages);
  const displayScale = display && shot ? display.width / shot.width : 0;
  const scaleRef = useRef(displayScale);
  scaleRef.current = displayScale;
  const pressesItem = useCallback(
    (clientX: number, clientY: number) => {
      const box = imageBox.current;
      const s = scaleRef.current;
      if (!box || !(s > 0)) return false;
      const r = box.getBoundingClientRect();
      const state = store.getState();
      const x = (clientX - r.left - box.clientLeft) / s;
      const y = (clientY - r.top - box.clientTop) / s;
      return annotationAt(store.getAllDrawables(), state, x, y, s);
    },
    [store],
  );
  const useImageText = flow.useImageText ?? useNoImageText;
  const imageText = useImageText({
    screenshot: display && shot && !flow.isCapturing ? shot : null,
    displayScale,
    scroll: view,
    container: imageBox,
    pointerEnabled: tool.selectedTool === 'select',
    attachments,
    pressesItem,
  });

  // The painted notice: once the canvas has drawn this capture's image at a known size.
  const noticed = useRef<string | null>(null);
  const onBackgroundImageRendered = useCallback(
    (dataUrl: string) => {
      const current = flow.currentScreenshot();
      if (!current || current.dataUrl !== dataUrl || noticed.current === current.captureId) return;
      noticed.current = current.captureId;
      performance.mark('editor-screenshot-rendered');
      dispatchWindowEvent('editor-screenshot-rendered', current.captureId);
    },
    [flow],
  );

  // The part of the image in view, which the canvases cover: read after every layout change (the
  // zoom's scroll correction above included, so a step never shows a frame at the old offsets)
  // and on every scroll.
  const [port, setPort] = useState<Placement | null>(null);
  const measurePort = useCallback(() => {
    const el = scrollRef.current;
    const box = imageBox.current;
    if (!el || !box) return;
    const b = box.getBoundingClientRect();
    const s = el.getBoundingClientRect();
    const next = visiblePart(
      { x: b.left + box.clientLeft, y: b.top + box.clientTop, width: box.clientWidth, height: box.clientHeight },
      { x: s.left + el.clientLeft, y: s.top + el.clientTop, width: el.clientWidth, height: el.clientHeight },
    );
    setPort((p) =>
      p && p.x === next.x && p.y === next.y && p.width === next.width && p.height === next.height ? p : next,
    );
  }, []);
  useLayoutEffect(measurePort, [measurePort, display?.width, display?.height, win.width, win.height]);
  const laidOut = base !== null;
  useEffect(() => {
    const el = scrollRef.current;
    if (!laidOut || !el) return;
    el.addEventListener('scroll', measurePort, { passive: true });
    return () => el.removeEventListener('scroll', measurePort);
  }, [measurePort, laidOut]);
  const zoomAbout = useZoomGestures(scrollRef, zoom, laidOut);

  const fit = base ? fitZoomOf(win.width, base.width) : 1;
  const onFit = () => {
    const next = toggleFit(zoom.zoomLevel, fit, remembered.current);
    remembered.current = next.remembered;
    bump((n) => n + 1);
    zoomAbout(next.zoom);
  };

  useEditorKeys({
    zoomAbout,
    level: zoom.zoomLevel,
    onZoomReset: () => (remembered.current = null),
    tool,
    store,
    popupRef,
    setPopup,
  });

  // A tool outside the open popup's group closes it (the eraser popup stays).
  useEffect(() => {
    const open = popupRef.current;
    if (open && open !== 'eraser' && !(POPUP_GROUPS[open] as readonly string[]).includes(tool.selectedTool))
      setPopup(null);
  }, [tool.selectedTool, setPopup]);

  const { setSelectedTool } = tool;
  const pasteNotice = usePastedImages(flow, store, setSelectedTool);
  const applyCrop = useCropApply(flow, store, setSelectedTool, display);

  if (flow.isCapturing)
    return (
      <div style={{ flex: 1, display: 'grid', placeItems: 'center', color: theme.color.ink }}>
        <div style={{ textAlign: 'center', font: '500 14px Inter, sans-serif' }}>
          <div
            style={{
              width: 64,
              height: 64,
              margin: '0 auto 12px',
              borderRadius: '50%',
              border: `4px solid ${theme.color.line}`,
              borderTopColor: theme.color.accent,
            }}
          />
          Capturing screen...
        </div>
      </div>
    );
  if (flow.captureError)
    return <div style={{ flex: 1, display: 'grid', placeItems: 'center', color: '#E5484D' }}>{flow.captureError}</div>;
  if (!shot) return null;

  const zoomed = zoom.zoomLevel > 1;
  const video = Boolean(flow.videoAnnotating);
  const centreX = zoom.zoomLevel <= 1 && (display?.width ?? 0) < win.width - 40;
  const centreY = (display?.height ?? 0) < win.height - 170;
  const scale = display ? display.width / shot.width : 1;
  return (
    <div
      data-testid="screenshot-display"
      data-zoom={zoom.zoomLevel}
      style={{
        flex: 1,
        minHeight: 0,
        // A zoomed image scrolls inside the box; it never widens the view past its parent.
        minWidth: 0,
        position: 'relative',
        background: '#EEEEF4',
        display: 'flex',
        flexDirection: 'column',
      }}
    >
      {imageText.progress}
      {pasteNotice}
      <div
        ref={scrollRef}
        data-testid="editor-scroll"
        style={{
          flex: 1,
          minHeight: 0,
          minWidth: 0,
          overflow: 'auto',
          display: 'flex',
          justifyContent: centreX ? 'center' : 'flex-start',
          alignItems: centreY ? 'center' : 'flex-start',
          // A recording's timeline lies under the image and its tools at the left.
          padding: video ? '16px 16px 128px 72px' : zoomed ? 20 : '16px 16px 80px 16px',
          boxSizing: 'border-box',
        }}
      >
        {display && (
          <div
            ref={imageBox}
            data-testid="editor-image-box"
            onPointerDownCapture={imageText.pointer.onPointerDownCapture}
            onPointerMove={imageText.pointer.onPointerMove}
            onPointerLeave={imageText.pointer.onPointerLeave}
            onContextMenuCapture={imageText.pointer.onContextMenuCapture}
            style={{
              position: 'relative',
              flexShrink: 0,
              width: display.width,
              height: display.height,
              borderRadius: theme.radius.medium,
              border: '1px solid #E3E3E5',
              background: theme.color.panel,
              overflow: 'hidden',
            }}
          >
            <CanvasFallback
              dataUrl={shot.dataUrl}
              width={display.width}
              height={display.height}
              resetKey={shot.captureId}
              onShown={onBackgroundImageRendered}
            >
              <ScreenshotCanvas
                width={shot.width}
                height={shot.height}
                displayWidth={display.width}
                displayHeight={display.height}
                viewport={
                  port ?? {
                    x: 0,
                    y: 0,
                    width: Math.min(display.width, win.width),
                    height: Math.min(display.height, win.height),
                  }
                }
                scale={scale}
                screenshotDataUrl={shot.dataUrl}
                watermark={flow.watermarkApplied ? watermark.settings : null}
                onBackgroundImageRendered={onBackgroundImageRendered}
                renderKey={shot.captureId}
                liveFrame={flow.liveFrame}
              />
            </CanvasFallback>
            {imageText.boxes}
            {tool.selectedTool === 'crop' && (
              <CropOverlay
                width={display.width}
                height={display.height}
                mode={tool.cropMode === 'circle' ? 'circle' : 'rectangle'}
                onModeChange={(m) => tool.setCropMode(m)}
                onApply={applyCrop}
                onCancel={() => tool.setSelectedTool('select')}
              />
            )}
          </div>
        )}
      </div>
      {video ? (
        <VerticalToolColumn>
          <ScreenshotToolbar popup={popup} setPopup={setPopup} videoMode />
        </VerticalToolColumn>
      ) : (
        <div
          style={{
            position: 'absolute',
            left: 0,
            right: 0,
            bottom: 52,
            display: 'flex',
            justifyContent: 'center',
            pointerEvents: 'none',
          }}
        >
          <div style={{ pointerEvents: 'auto', position: 'relative' }}>
            <ScreenshotToolbar popup={popup} setPopup={setPopup} />
          </div>
        </div>
      )}
      <ZoomControl
        // The label tells the size a person sees: a fitted capture is below 100 % at zoom 1.
        shown={display ? (display.width * (window.devicePixelRatio || 1)) / shot.width : zoom.zoomLevel}
        restoring={atFit(zoom.zoomLevel, fit, remembered.current)}
        bottom={video ? 124 : 52}
        onFit={onFit}
        onZoomOut={() => zoomAbout(stepZoom(zoom.zoomLevel, 'out'))}
        onReset={() => {
          remembered.current = null;
          zoomAbout(1);
        }}
        onZoomIn={() => zoomAbout(stepZoom(zoom.zoomLevel, 'in'))}
      />
      {!video && (
        <footer
          style={{
            height: 44,
            flexShrink: 0,
            background: '#FFFFFF',
            display: 'flex',
            alignItems: 'center',
            padding: '0 16px',
            font: '400 12px Inter, sans-serif',
            color: theme.color.muted,
          }}
        >
          v2.1.0
        </footer>
      )}
    </div>
  );
}
