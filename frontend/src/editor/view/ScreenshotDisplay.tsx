// The editor mode's body: the screenshot sized, zoomed and scrolled, the engine's canvas over it,
// the crop tool, pasted images, the tool bar and the zoom control, and the notice that a new
// capture has been painted.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { DRAWN_KINDS } from '../../engine/kinds';
import { isEditableTarget } from '../../engine/keys';
import { useItemStore } from '../../engine/store';
import { useTool } from '../../engine/tools';
import { SCREENSHOT_RENDERED_EVENT, useEditorHost, type ImageText, type ImageTextOptions } from './EditorHost';
import { isInShell } from '../../core';
import { decodeImage } from '../canvas';
import { ScreenshotCanvas } from '../canvas/ScreenshotCanvas';
import { ScreenshotToolbar, POPUP_GROUPS, type ToolbarPopup } from '../toolbar/ScreenshotToolbar';
import { editorKeyAction } from '../toolbar/keys';
import { useWatermark } from '../watermark';
import {
  applyCropToStore,
  cropImage,
  croppedLists,
  frameInImage,
  recaptureInsets,
  type CropMode,
  type Frame,
} from './crop';
import { CropOverlay } from './CropOverlay';
import { baseDisplaySize, placeImageOn, visiblePart, type Placement, type Size } from './layout';
import { readClipboardImage } from './paste';
import { anchoredOffset, atFit, fitZoomOf, pinchZoom, stepZoom, toggleFit, wheelZoom, zoomKeyOf } from './zoom';
import { useZoom } from './ZoomProvider';
import { ZoomControl } from './ZoomControl';
import { theme } from '../../theme/tokens';

/** The base size waits this long after a new screenshot, so the window has its editor size. */
const LAYOUT_DELAY_MS = 50;
/** Pastes arriving this soon after one was handled are ignored. */
const PASTE_REST_MS = 120;
const isApple = () => typeof navigator !== 'undefined' && /Mac|iPhone|iPad/.test(navigator.platform ?? '');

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
  const pendingAnchor = useRef<{ x: number; y: number; from: number; left: number; top: number } | null>(null);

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
  useEffect(() => {
    if (!shot || shot.captureId === shownCapture.get(store)) return;
    shownCapture.set(store, shot.captureId);
    resetZoom();
    remembered.current = null;
    store.setSpotlights([], 'skip');
    store.setZooms([], 'skip');
    tool.setActiveSpotlightId(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [shot?.captureId, store, resetZoom]);

  const display = base ? { width: base.width * zoom.zoomLevel, height: base.height * zoom.zoomLevel } : null;

  // Text recognised on the image follows what is in view; nothing is read while capturing.
  const imageBox = useRef<HTMLDivElement>(null);
  const [view, setView] = useState<{ left: number; top: number; width: number; height: number } | null>(null);
  useEffect(() => {
    const el = scrollRef.current;
    if (!el || !display) return;
    const measure = () =>
      setView({
        left: el.scrollLeft,
        top: el.scrollTop,
        width: Math.min(el.clientWidth, display.width),
        height: Math.min(el.clientHeight, display.height),
      });
    measure();
    el.addEventListener('scroll', measure, { passive: true });
    return () => el.removeEventListener('scroll', measure);
  }, [display?.width, display?.height]); // eslint-disable-line react-hooks/exhaustive-deps
  const useImageText = flow.useImageText ?? useNoImageText;
  const imageText = useImageText({
    screenshot: display && shot && !flow.isCapturing ? shot : null,
    displayScale: display && shot ? display.width / shot.width : 0,
    scroll: view,
    container: imageBox,
    pointerEnabled: tool.selectedTool === 'select',
  });

  // The painted notice: once the canvas has drawn this capture's image at a known size.
  const noticed = useRef<string | null>(null);
  const onBackgroundImageRendered = useCallback(
    (dataUrl: string) => {
      const current = flow.currentScreenshot();
      if (!current || current.dataUrl !== dataUrl || noticed.current === current.captureId) return;
      noticed.current = current.captureId;
      performance.mark('editor-screenshot-rendered');
      window.dispatchEvent(new CustomEvent(SCREENSHOT_RENDERED_EVENT, { detail: current.captureId }));
    },
    [flow],
  );

  // Zooming keeps the image point under the anchor in place once the new size is laid out.
  const zoomAbout = useCallback(
    (next: number, anchor?: { x: number; y: number }) => {
      const el = scrollRef.current;
      if (el) {
        const a = anchor ?? { x: el.clientWidth / 2, y: el.clientHeight / 2 };
        pendingAnchor.current = { ...a, from: zoom.zoomLevel, left: el.scrollLeft, top: el.scrollTop };
      }
      zoom.setZoomLevel(next);
    },
    [zoom],
  );
  useLayoutEffect(() => {
    const a = pendingAnchor.current;
    const el = scrollRef.current;
    if (!a || !el) return;
    pendingAnchor.current = null;
    el.scrollLeft = anchoredOffset(a.left, a.x, a.from, zoom.zoomLevel);
    el.scrollTop = anchoredOffset(a.top, a.y, a.from, zoom.zoomLevel);
  }, [zoom.zoomLevel]);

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
  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    el.addEventListener('scroll', measurePort, { passive: true });
    return () => el.removeEventListener('scroll', measurePort);
  }, [measurePort, base !== null]); // eslint-disable-line react-hooks/exhaustive-deps

  // The wheel always zooms over the box, and a two-finger pinch too; the page never scrolls by them.
  const latestZoom = useRef({ zoomAbout, level: zoom.zoomLevel });
  latestZoom.current = { zoomAbout, level: zoom.zoomLevel };
  useEffect(() => {
    const el = scrollRef.current;
    if (!el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const r = el.getBoundingClientRect();
      const { level, zoomAbout: about } = latestZoom.current;
      about(wheelZoom(level, e.deltaY, e.deltaMode), { x: e.clientX - r.left, y: e.clientY - r.top });
    };
    let pinch: { distance: number; zoom: number; mid: { x: number; y: number } } | null = null;
    const spread = (t: TouchList) => Math.hypot(t[0].clientX - t[1].clientX, t[0].clientY - t[1].clientY);
    const onTouchStart = (e: TouchEvent) => {
      if (e.touches.length !== 2) return;
      const r = el.getBoundingClientRect();
      pinch = {
        distance: spread(e.touches),
        zoom: latestZoom.current.level,
        mid: {
          x: (e.touches[0].clientX + e.touches[1].clientX) / 2 - r.left,
          y: (e.touches[0].clientY + e.touches[1].clientY) / 2 - r.top,
        },
      };
    };
    const onTouchMove = (e: TouchEvent) => {
      if (!pinch || e.touches.length !== 2) return;
      e.preventDefault();
      latestZoom.current.zoomAbout(pinchZoom(pinch.zoom, pinch.distance, spread(e.touches)), pinch.mid);
    };
    const onTouchEnd = () => (pinch = null);
    el.addEventListener('wheel', onWheel, { passive: false });
    el.addEventListener('touchstart', onTouchStart, { passive: true });
    el.addEventListener('touchmove', onTouchMove, { passive: false });
    el.addEventListener('touchend', onTouchEnd);
    return () => {
      el.removeEventListener('wheel', onWheel);
      el.removeEventListener('touchstart', onTouchStart);
      el.removeEventListener('touchmove', onTouchMove);
      el.removeEventListener('touchend', onTouchEnd);
    };
  }, [base !== null]); // eslint-disable-line react-hooks/exhaustive-deps

  const fit = base ? fitZoomOf(win.width, base.width) : 1;
  const onFit = () => {
    const next = toggleFit(zoom.zoomLevel, fit, remembered.current);
    remembered.current = next.remembered;
    bump((n) => n + 1);
    zoomAbout(next.zoom);
  };

  // The editor's keys: zoom keys, the one table of single keys, Escape. Typing is never a key.
  const latest = useRef({ zoomAbout, level: zoom.zoomLevel, tool, store });
  latest.current = { zoomAbout, level: zoom.zoomLevel, tool, store };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isEditableTarget(e.target)) return;
      const { zoomAbout: about, level, tool: t, store: s } = latest.current;
      const z = zoomKeyOf(e);
      if (z) {
        e.preventDefault();
        e.stopPropagation();
        if (z === 'reset') {
          remembered.current = null;
          about(1);
        } else about(stepZoom(level, z));
        return;
      }
      if (s.getState().isEditingShapeText) return;
      const action = editorKeyAction(e, isApple());
      if (!action) return;
      e.preventDefault();
      if (action.tool) t.setSelectedTool(action.tool);
      if (action.shapeType) s.updateDefaults({ type: action.shapeType });
      if (action.pen) s.updatePenDefaults(action.pen);
      if (action.eraserMode) t.setEraserMode(action.eraserMode);
      if (action.linePanel) t.setLinePanelOpen(true);
      const open = popupRef.current;
      if (action.popup === 'close') setPopup(null);
      else if (action.popup === 'toggle-callout') setPopup(open === 'callout' ? null : 'callout');
      else if (action.popup === 'toggle-effects') setPopup(open === 'effects' ? null : 'effects');
      else if (action.popup === 'open-eraser') setPopup('eraser');
    };
    const onEscape = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      if (popupRef.current) {
        setPopup(null);
        e.stopImmediatePropagation();
        return;
      }
      const { tool: t, store: s } = latest.current;
      t.setSelectedTool('select');
      s.selectMultiple([]);
      for (const kind of DRAWN_KINDS) s.selectOfKind(kind, null);
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keydown', onEscape);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('keydown', onEscape);
    };
  }, [setPopup]);

  // A tool outside the open popup's group closes it (the eraser popup stays).
  useEffect(() => {
    const open = popupRef.current;
    if (open && open !== 'eraser' && !(POPUP_GROUPS[open] as readonly string[]).includes(tool.selectedTool))
      setPopup(null);
  }, [tool.selectedTool, setPopup]);

  // Pasted images land centred on the screenshot, at most 40 % of its sides.
  const pasting = useRef(false);
  useEffect(() => {
    const paste = async (event: ClipboardEvent | null) => {
      const current = flow.currentScreenshot();
      if (!current || pasting.current) return;
      pasting.current = true;
      try {
        const picture = await readClipboardImage(event, isInShell());
        if (!picture) return;
        const at = placeImageOn(picture, current);
        const id = store.addScreenshotImage({
          type: 'screenshot-image',
          ...at,
          dataUrl: picture.dataUrl,
          opacity: 100,
          rotation: 0,
          sourceWidth: picture.width,
          sourceHeight: picture.height,
        });
        store.selectScreenshotImage(id);
        latest.current.tool.setSelectedTool('select');
      } catch (e) {
        console.error('Paste image failed:', e);
      } finally {
        setTimeout(() => (pasting.current = false), PASTE_REST_MS);
      }
    };
    const onPaste = (e: ClipboardEvent) => {
      if (isEditableTarget(e.target)) return;
      void paste(e);
    };
    const onRequest = () => void paste(null);
    window.addEventListener('paste', onPaste);
    window.addEventListener('app:request-clipboard-image-paste', onRequest);
    return () => {
      window.removeEventListener('paste', onPaste);
      window.removeEventListener('app:request-clipboard-image-paste', onRequest);
    };
  }, [flow, store]);

  const applyCrop = async (frame: Frame, mode: CropMode) => {
    const current = flow.currentScreenshot();
    if (!current || !display) return;
    const r = frameInImage(frame, current, display);
    if (!r) {
      tool.setSelectedTool('select');
      return;
    }
    try {
      const cut = await cropImage(current.dataUrl, r.x, r.y, r.width, r.height, mode === 'circle');
      const moved = croppedLists(store.getState(), { x: cut.x, y: cut.y });
      if (moved.zooms.length > 0) moved.zooms = recaptureInsets(moved.zooms, await decodeImage(cut.dataUrl));
      flow.updateScreenshot(cut.dataUrl, cut.width, cut.height);
      applyCropToStore(store, moved);
    } catch (e) {
      console.error('Crop failed:', e);
    }
    tool.setSelectedTool('select');
  };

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
          padding: zoomed ? 20 : '16px 16px 80px 16px',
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
            />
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
      <ZoomControl
        zoom={zoom.zoomLevel}
        restoring={atFit(zoom.zoomLevel, fit, remembered.current)}
        bottom={52}
        onFit={onFit}
        onZoomOut={() => zoomAbout(stepZoom(zoom.zoomLevel, 'out'))}
        onReset={() => {
          remembered.current = null;
          zoomAbout(1);
        }}
        onZoomIn={() => zoomAbout(stepZoom(zoom.zoomLevel, 'in'))}
      />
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
    </div>
  );
}
