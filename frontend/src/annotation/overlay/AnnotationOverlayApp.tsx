// The screen-annotation overlay: a transparent drawing surface over the live screen, driven by the
// tool bar window through the functions it puts on its window, and answering the main window's
// capture events.
import { useEffect, useMemo, useRef, useState } from 'react';
import { call } from '../../core/commands';
import { emit, listen } from '../../core/api';
import { frontendLogger } from '../../core/log';
import { DRAWN_KINDS, ITEM_KINDS } from '../../engine/kinds';
import { useShapeShortcuts } from '../../engine/keys';
import { ShapesPopup, SpotlightPopup } from '../../engine/options';
import type { PlacementRect } from '../../engine/panels';
import { useShapes } from '../../engine/store';
import { ShapeCanvas } from '../../engine/surface';
import { useTool } from '../../engine/tools';
import { theme } from '../../theme/tokens';
import { callSidebar, type AnchorRect, type OverlayFunctions } from '../protocol';
import {
  installWindowFunctions,
  lookupTool,
  placeTooltip,
  setToolChangesSync,
  shapeStyleFor,
  syncToolArgs,
  toolSettings,
} from './overlayProtocol';
import { SelectionBars } from './SelectionBars';
import { StrokePanels } from './StrokePanels';
import { createZoomCapture } from './zoomCapture';
import { afterFrames, controlBoxes, createShapeReporter } from './overlayShape';
import { OverlayDeleteButtons } from '../../editor';

const log = (message: string, data?: unknown) => frontendLogger.scoped('capture.annotation', 'info', message, data);
const IDENTITY = { effectiveScale: 1, offsetX: 0, offsetY: 0 };
const CHROME_HIDDEN_MS = 1500;

const toPlacement = (r: AnchorRect | null | undefined): PlacementRect | null =>
  r ? { x: r.left, y: r.top, width: r.width, height: r.height } : null;

function readOrigin(search: string) {
  const q = new URLSearchParams(search);
  const int = (key: string) => {
    const v = Number.parseInt(q.get(key) ?? '', 10);
    return Number.isFinite(v) ? v : 0;
  };
  return { x: int('x'), y: int('y') };
}

/** Whether the overlay spans the whole screen, as screen annotation's does (a recording's spans its region). */
const coversScreen = () => window.innerWidth >= window.screen.width && window.innerHeight >= window.screen.height;

function decodePng(url: string): Promise<CanvasImageSource> {
  return new Promise((resolve, reject) => {
    const img = new Image();
    img.onload = () => resolve(img);
    img.onerror = () => reject(new Error('Failed to load captured image'));
    img.src = url;
  });
}

const innerSize = () => ({ width: window.innerWidth, height: window.innerHeight });

export function AnnotationOverlayApp() {
  const shapes = useShapes();
  const tool = useTool();
  const [size, setSize] = useState(innerSize);
  const [shapeMenuOpen, setShapeMenuOpen] = useState(false);
  const [shapeMenuAnchor, setShapeMenuAnchor] = useState<AnchorRect | null>(null);
  const [penPanelVisible, setPenPanelVisible] = useState(false);
  const [penAnchor, setPenAnchor] = useState<AnchorRect | null>(null);
  const [penAnchorHidden, setPenAnchorHidden] = useState(false);
  const [avoidRect, setAvoidRect] = useState<AnchorRect | null>(null);
  const [tooltip, setTooltip] = useState<{ text: string; rect: AnchorRect } | null>(null);
  const [chromeHidden, setChromeHidden] = useState(false);
  const shapeStyle = useRef({ color: theme.color.accent as string, width: 4, opacity: 100 });
  const toolFromSidebar = useRef(false);
  const anchorRef = useRef<HTMLDivElement>(null);
  // The window functions are made once; they read the latest store and tool through these.
  const latest = useRef({ shapes, tool });
  latest.current = { shapes, tool };

  const origin = useMemo(() => readOrigin(window.location.search), []);
  const captureZoomRegion = useMemo(
    () =>
      createZoomCapture({
        setExcluded: (enabled) => call('set_window_display_affinity', { enabled }),
        captureRegion: (rect) => call('capture_region', rect),
        decode: decodePng,
        origin,
        pixelRatio: () => window.devicePixelRatio || 1,
        log,
      }),
    [origin],
  );

  useShapeShortcuts();

  // Where nothing composites, the window is cut to what it shows: reported after every change of
  // the page, and while a stroke is drawn, which changes only canvas pixels.
  const shapeReporter = useRef<ReturnType<typeof createShapeReporter> | null>(null);
  useEffect(() => {
    const reporter = createShapeReporter({
      canvases: () => Array.from(document.querySelectorAll('canvas')),
      controls: () => controlBoxes(document.body),
      // Holding the pointer takes every press on the screen: only while the overlay covers it all,
      // never over a recording's region, whose recorder bar must stay within reach.
      holds: coversScreen,
      send: (rects, holdPointer) => call('set_annotation_window_shape', { rects, holdPointer }).then((r) => r.shaped),
      // After the frame that draws the change: the canvases paint in animation frames.
      schedule: (run, ms) => afterFrames(run, ms, window, () => log('shape report without a frame')),
    });
    shapeReporter.current = reporter;
    const observer = new MutationObserver(() => reporter.changed());
    observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true });
    const onPointer = (e: PointerEvent) => {
      if (e.buttons !== 0 || e.type === 'pointerup') reporter.changed();
    };
    const onResize = () => reporter.changed();
    window.addEventListener('pointermove', onPointer);
    window.addEventListener('pointerup', onPointer);
    window.addEventListener('resize', onResize);
    reporter.changed();
    return () => {
      shapeReporter.current = null;
      observer.disconnect();
      window.removeEventListener('pointermove', onPointer);
      window.removeEventListener('pointerup', onPointer);
      window.removeEventListener('resize', onResize);
    };
  }, []);
  useEffect(() => shapeReporter.current?.changed());

  useEffect(() => {
    const select = (t: string) => latest.current.tool.setSelectedTool(t);
    const functions: OverlayFunctions = {
      setTool(name, color, width, opacity, anchor, bar) {
        const found = lookupTool(name);
        log('overlay setTool received', { name, color, width, opacity, ...found });
        if (!found) return;
        const s = toolSettings(color, width, opacity);
        const store = latest.current.shapes;
        toolFromSidebar.current = setToolChangesSync(found, s.width, {
          tool: latest.current.tool.selectedTool,
          penWidth: store.penDefaults.width,
          shapeType: String(store.defaults.type),
        });
        if (found.panel === 'shape') {
          shapeStyle.current = s;
          setPenPanelVisible(false);
          applyShapeStyle(store, found.shapeType ?? 'rectangle', s);
        } else if (found.panel === 'pen') {
          if (anchor) setPenAnchor(anchor);
          if (bar) setAvoidRect(bar);
          store.updatePenDefaults({ color: s.color, width: s.width, opacity: s.opacity });
          setPenPanelVisible(true);
        } else {
          setPenPanelVisible(false);
          if (found.tool === 'line') store.updateLineDefaults({ color: s.color, width: s.width, opacity: s.opacity });
          if (found.tool === 'arrow') store.updateArrowDefaults({ color: s.color, width: s.width, opacity: s.opacity });
          if (found.tool === 'text') store.updateTextDefaults({ opacity: s.opacity });
        }
        setShapeMenuOpen(false);
        select(found.tool);
      },
      clearTool() {
        log('overlay clearTool received');
        toolFromSidebar.current = false;
        setShapeMenuOpen(false);
        setPenPanelVisible(false);
        select('select');
      },
      updatePenAnchor(anchor, bar, hidden) {
        if (anchor) setPenAnchor(anchor);
        if (bar) setAvoidRect(bar);
        setPenAnchorHidden(hidden);
      },
      openShapeMenu(anchor, bar) {
        if (anchor) setShapeMenuAnchor(anchor);
        if (bar) setAvoidRect(bar);
        setShapeMenuOpen(true);
      },
      closeShapeMenu: () => setShapeMenuOpen(false),
      showSidebarTooltip(text, rect) {
        if (typeof text === 'string' && text !== '' && rect) setTooltip({ text, rect });
      },
      hideSidebarTooltip: () => setTooltip(null),
    };
    return installWindowFunctions(window, functions);
  }, []);

  // The tool bar mirrors the overlay's tool, except for the change it asked for itself.
  const penWidth = shapes.penDefaults.width;
  const shapeType = String(shapes.defaults.type);
  useEffect(() => {
    if (toolFromSidebar.current) {
      toolFromSidebar.current = false;
      return;
    }
    void callSidebar('__sidebarSyncTool', ...syncToolArgs(tool.selectedTool, penWidth, shapeType)).catch(
      () => undefined,
    );
  }, [tool.selectedTool, penWidth, shapeType]);

  const menuMounted = useRef(false);
  useEffect(() => {
    if (!menuMounted.current) {
      menuMounted.current = true;
      return;
    }
    const active = latest.current.tool.selectedTool !== 'select';
    void callSidebar('__sidebarShapeMenuSync', shapeMenuOpen, active).catch(() => undefined);
  }, [shapeMenuOpen]);

  useEffect(() => {
    const onResize = () => setSize(innerSize());
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      log('overlay Escape pressed, closing');
      void call('set_annotation_interactive', { interactive: false }).catch(() => undefined);
      void call('cleanup_annotations').catch(() => undefined);
    };
    let chromeTimer: ReturnType<typeof setTimeout> | null = null;
    const stopPrepare = listen('prepare-annotation-capture', () => {
      log('Hiding annotation UI chrome for capture');
      const { shapes: store, tool: t } = latest.current;
      // Clears the single selections as well as any multi-selection, taking their bars away.
      store.selectMultiple([]);
      t.setActiveSpotlightId(null);
      t.setIsSpotlightPopupOpen(false);
      setShapeMenuOpen(false);
      setPenPanelVisible(false);
      setChromeHidden(true);
      if (chromeTimer !== null) clearTimeout(chromeTimer);
      chromeTimer = setTimeout(() => setChromeHidden(false), CHROME_HIDDEN_MS);
      // The capture waits for this: by the second frame the page has drawn itself without them.
      requestAnimationFrame(() =>
        requestAnimationFrame(() => void emit('annotation-capture-prepared', {}).catch(() => undefined)),
      );
    });
    const stopExport = listen('request-annotation-export', () => {
      log('Exporting annotation shapes');
      const s = latest.current.shapes;
      const drawn = DRAWN_KINDS.map((kind) => ITEM_KINDS[kind].list);
      emit('annotation-exported', Object.fromEntries(drawn.map((list) => [list, s[list]]))).catch((error: unknown) =>
        frontendLogger.scoped('capture.annotation', 'error', 'Failed to emit exported shapes', String(error)),
      );
    });
    window.addEventListener('resize', onResize);
    window.addEventListener('keydown', onKey);
    return () => {
      stopPrepare();
      stopExport();
      if (chromeTimer !== null) clearTimeout(chromeTimer);
      window.removeEventListener('resize', onResize);
      window.removeEventListener('keydown', onKey);
    };
  }, []);

  // What the end-to-end tests and the log read of the page.
  const counts = {
    selectedTool: tool.selectedTool,
    canvasMode: 'overlay',
    shapes: shapes.shapes.length,
    penStrokes: shapes.penStrokes.length,
    lineStrokes: shapes.lineStrokes.length,
    arrowStrokes: shapes.arrowStrokes.length,
    textItems: shapes.textItems.length,
  };
  const debugKey = JSON.stringify(counts);
  useEffect(() => {
    Reflect.set(window, '__annotationDebug', { ...counts, ...size });
    log('overlay tool state', counts);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [debugKey, size]);

  const spotlight = shapes.spotlights.find((s) => s.id === tool.activeSpotlightId) ?? null;
  const tip = tooltip ? placeTooltip(tooltip.rect, size.width) : null;

  return (
    <div
      style={{ position: 'fixed', inset: 0, width: size.width, height: size.height, touchAction: 'none' }}
      onMouseDown={(e) => log('overlay mousedown', { tool: tool.selectedTool, x: e.clientX, y: e.clientY })}
    >
      <div
        ref={anchorRef}
        style={{ position: 'absolute', top: 8, left: '50%', width: 1, height: 1, pointerEvents: 'none' }}
      />
      <ShapeCanvas
        width={size.width}
        height={size.height}
        displayWidth={size.width}
        displayHeight={size.height}
        viewTransform={IDENTITY}
        canvasMode="whiteboard"
        captureZoomRegion={captureZoomRegion}
        overlays={(controller) =>
          !chromeHidden && (
            <OverlayDeleteButtons
              controller={controller}
              state={shapes}
              tool={tool.selectedTool}
              activeSpotlightId={null}
              spotlights={false}
              onSpotlightRemoved={() => undefined}
            />
          )
        }
      />
      <StrokePanels
        tool={tool.selectedTool}
        rotating={shapes.isRotating}
        chromeHidden={chromeHidden}
        shapeMenuOpen={shapeMenuOpen}
        penPanelVisible={penPanelVisible}
        penAnchorHidden={penAnchorHidden}
        penAnchor={toPlacement(penAnchor)}
        avoidRect={toPlacement(avoidRect)}
        anchorRef={anchorRef}
        onClosePen={() => setPenPanelVisible(false)}
      />
      {shapeMenuOpen && !chromeHidden && (
        <ShapesPopup
          anchorRef={anchorRef}
          anchorRect={toPlacement(shapeMenuAnchor)}
          avoidRect={toPlacement(avoidRect)}
          currentShape={shapeType}
          onSelect={(type) => {
            applyShapeStyle(shapes, type, shapeStyle.current);
            tool.setSelectedTool('shapes');
            setShapeMenuOpen(false);
          }}
          onClose={() => setShapeMenuOpen(false)}
        />
      )}
      {tool.isSpotlightPopupOpen && !chromeHidden && (
        <SpotlightPopup
          anchorRef={anchorRef}
          anchorRect={spotlight ? toPlacement(spotlightRect(spotlight)) : null}
          avoidRect={toPlacement(avoidRect)}
          settings={tool.spotlightSettings}
          onChange={tool.updateSpotlightSettings}
          onClose={() => tool.setIsSpotlightPopupOpen(false)}
          onDelete={
            spotlight
              ? () => {
                  shapes.removeSpotlight(spotlight.id);
                  tool.setActiveSpotlightId(null);
                  tool.setIsSpotlightPopupOpen(false);
                }
              : undefined
          }
        />
      )}
      {tooltip && tip && (
        <div
          role="tooltip"
          style={{
            position: 'absolute',
            left: tip.centerX,
            ...(tip.top !== undefined ? { top: tip.top } : { bottom: size.height - (tip.bottom ?? 0) }),
            transform: 'translateX(-50%)',
            background: theme.color.ink,
            color: theme.color.white,
            font: `500 ${theme.font.small}px Inter, system-ui, sans-serif`,
            padding: '6px 10px',
            borderRadius: theme.radius.small,
            boxShadow: '0 4px 12px rgba(0,0,0,.18)',
            whiteSpace: 'nowrap',
            pointerEvents: 'none',
            zIndex: 10400,
          }}
        >
          {tooltip.text}
          <span
            style={{
              position: 'absolute',
              left: '50%',
              marginLeft: -5,
              border: '5px solid transparent',
              ...(tip.arrow === 'up'
                ? { bottom: '100%', borderBottomColor: theme.color.ink }
                : { top: '100%', borderTopColor: theme.color.ink }),
            }}
          />
        </div>
      )}
      <SelectionBars state={shapes} store={shapes} tool={tool.selectedTool} />
    </div>
  );
}

function applyShapeStyle(
  store: ReturnType<typeof useShapes>,
  type: string,
  settings: { color: string; width: number; opacity: number },
) {
  const style = shapeStyleFor(type, settings);
  store.updateDefaults(style.defaults);
  store.updateDefaultFill(style.fill);
  store.updateDefaultBorder(style.border);
  store.updateDefaultBorderFill(style.borderFill);
}

function spotlightRect(s: { x: number; y: number; width: number; height: number }): AnchorRect {
  return { left: s.x, top: s.y, right: s.x + s.width, bottom: s.y + s.height, width: s.width, height: s.height };
}
