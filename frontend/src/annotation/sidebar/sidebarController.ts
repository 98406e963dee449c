// The screen-annotation tool bar's behaviour, apart from its page: tool picks and the overlay they
// drive, the heartbeat that follows the bar when it is dragged,
// the keys, and the end of screen annotation. The page (sidebarPage.ts) draws what it is told.
import { call } from '../../core/commands';
import { callOverlay, type AnchorRect, type SidebarFunctions } from '../protocol';

export type SidebarTool = 'pointer' | 'line' | 'arrow' | 'pen' | 'text' | 'zoom' | 'spotlight';
const SHAPE_TYPES = new Set(['rectangle', 'circle', 'triangle', 'polygon']);

/** The annotated rectangle in physical pixels, which is also the overlay window's. */
interface SidebarRegion {
  rx: number;
  ry: number;
  rw: number;
  rh: number;
}

interface PageBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface SidebarView {
  render(state: { active: string | null; isPenBrush: boolean }): void;
  /** A button's box in the page, by id ("t-pen", "a-zoom", …). */
  buttonBox(id: string): PageBox | null;
  /** The page's client size (the inner window size when that reads 0). */
  clientSize(): { width: number; height: number };
  /** The window's screen position in CSS pixels. */
  screenPosition(): { x: number; y: number };
  pixelRatio(): number;
}

interface SidebarKey {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  preventDefault(): void;
}

export const HEARTBEAT_MS = 200;
/**
 * Beats during which the bar's place is still read after the pointer left it or the bar last
 * moved. Reading it is a round trip to the window system each time; the bar only moves while the
 * pointer drags it, so with the pointer elsewhere the beats leave it alone.
 */
export const WATCH_BEATS = 3;

interface SidebarOptions {
  log?: (message: string, data?: unknown) => void;
}

export function readRegion(search: string): SidebarRegion & { openDirection: 'up' | 'down' } {
  const q = new URLSearchParams(search);
  const num = (key: string, fallback: number) => {
    const raw = q.get(key);
    const v = raw === null || raw.trim() === '' ? NaN : Number(raw);
    return Number.isFinite(v) ? v : fallback;
  };
  return {
    rx: num('rx', 0),
    ry: num('ry', 0),
    rw: num('rw', 800),
    rh: num('rh', 600),
    openDirection: q.get('openDirection') === 'up' ? 'up' : 'down',
  };
}

function buttonId(tool: string): string {
  return tool === 'zoom' || tool === 'spotlight' ? `a-${tool}` : `t-${tool}`;
}

export function createSidebar(region: SidebarRegion, view: SidebarView, options: SidebarOptions = {}) {
  const log = options.log ?? (() => undefined);
  const color = '#359e92';
  const width = 4;
  let active: string | null = null;
  let isPenBrush = false;
  let overlayOk = false;
  let overlayPromise: Promise<void> | null = null;
  let penAnchorLastPos: { x: number; y: number } | null = null;
  let penAnchorSettled = false;
  let shapeMenuOpen = false;
  let pointerInside = false;
  let quietBeats = 0;
  let heartbeat: ReturnType<typeof setInterval> | null = null;
  let stopped = false;

  const ignore = (p: Promise<unknown>) => void p.catch(() => undefined);
  const render = () => view.render({ active, isPenBrush });
  const interactive = (on: boolean) => call('set_annotation_interactive', { interactive: on });

  const ratio = () => view.pixelRatio() || 1;
  const origin = () => {
    const p = view.screenPosition();
    const d = ratio();
    const sx = Number.isFinite(p.x) ? p.x : 0;
    const sy = Number.isFinite(p.y) ? p.y : 0;
    return { left: sx - region.rx / d, top: sy - region.ry / d };
  };
  const anchorOf = (id: string): AnchorRect | null => {
    const box = view.buttonBox(id);
    if (!box) return null;
    const o = origin();
    const left = o.left + box.left;
    const top = o.top + box.top;
    return { left, top, right: left + box.width, bottom: top + box.height, width: box.width, height: box.height };
  };
  const barRect = (): AnchorRect => {
    const o = origin();
    const size = view.clientSize();
    return {
      left: o.left,
      top: o.top,
      right: o.left + size.width,
      bottom: o.top + size.height,
      width: size.width,
      height: size.height,
    };
  };

  // The beats run only while there is something to follow: at rest the page has no timer at all,
  // so an open tool bar costs nothing. Whatever can start a move (the pointer on the bar) or needs
  // an anchor (a pen pick, the shape menu) wakes them.
  const wake = () => {
    if (stopped || heartbeat !== null) return;
    heartbeat = setInterval(beat, HEARTBEAT_MS);
  };
  const rest = () => {
    if (heartbeat !== null) clearInterval(heartbeat);
    heartbeat = null;
  };

  const resetPenTracking = () => {
    penAnchorLastPos = null;
    penAnchorSettled = false;
    wake();
  };

  const makeOverlay = async (): Promise<void> => {
    if (overlayOk) return;
    if (!overlayPromise) {
      overlayPromise = call('show_annotation_overlay', {
        x: region.rx,
        y: region.ry,
        width: region.rw,
        height: region.rh,
      })
        .then(() => {
          overlayOk = true;
        })
        .finally(() => {
          overlayPromise = null;
        });
    }
    return overlayPromise;
  };

  const sendTool = (tool: string) =>
    callOverlay('setTool', tool, color, width, 1.0, anchorOf(buttonId(tool)), barRect());

  const closeShapeMenu = () => {
    if (!shapeMenuOpen) return;
    shapeMenuOpen = false;
    ignore(callOverlay('closeShapeMenu'));
  };

  const deselect = async () => {
    active = null;
    closeShapeMenu();
    if (overlayOk) ignore(callOverlay('clearTool'));
    ignore(interactive(false));
    render();
  };

  const pick = async (tool: SidebarTool, keepShapeMenu = false) => {
    if (active === tool) return deselect();
    if (!keepShapeMenu) closeShapeMenu();
    try {
      await makeOverlay();
    } catch (error) {
      log('show_annotation_overlay failed', { error: String(error) });
      return;
    }
    active = tool;
    render();
    if (tool === 'pen') resetPenTracking();
    await interactive(true).catch(() => undefined);
    ignore(sendTool(tool));
  };

  const toggleShapeMenu = async () => {
    if (shapeMenuOpen) {
      shapeMenuOpen = false;
      ignore(callOverlay('closeShapeMenu'));
      return;
    }
    shapeMenuOpen = true;
    wake();
    try {
      await makeOverlay();
    } catch (error) {
      log('show_annotation_overlay failed', { error: String(error) });
      return;
    }
    await interactive(true).catch(() => undefined);
    ignore(callOverlay('openShapeMenu', anchorOf('t-rect'), barRect()));
  };

  /**
   * Leaves screen annotation. Whatever fails on the way, both windows end closed, or at least
   * out of sight and letting clicks through: never a stuck overlay that swallows the desktop.
   */
  const endAnnotation = async () => {
    try {
      await interactive(false);
    } catch (error) {
      log('ending screen annotation: set_annotation_interactive failed', { error: String(error) });
    }
    try {
      await call('cleanup_annotations');
    } catch (error) {
      log('ending screen annotation: cleanup_annotations failed; hiding both windows', { error: String(error) });
      await Promise.allSettled([call('hide_annotation_overlay'), call('hide_annotation_sidebar')]);
    }
  };

  // Staying above the overlay is the window system's part (the shell re-stacks the bar on the
  // window manager's restack events), so a beat only follows a dragged bar.
  function beat() {
    if (active !== 'pen' && !shapeMenuOpen) return rest();
    quietBeats++;
    if (penAnchorSettled && !pointerInside && quietBeats > WATCH_BEATS) return rest();
    const pos = view.screenPosition();
    const moved = penAnchorLastPos !== null && (pos.x !== penAnchorLastPos.x || pos.y !== penAnchorLastPos.y);
    if (moved) {
      quietBeats = 0;
      penAnchorSettled = false;
      // A native drag has no end event here: the pen panel hides until the bar holds still.
      if (active === 'pen') ignore(callOverlay('updatePenAnchor', null, null, true));
      closeShapeMenu();
    } else if (!penAnchorSettled) {
      penAnchorSettled = true;
      if (active === 'pen') ignore(callOverlay('updatePenAnchor', anchorOf('t-pen'), barRect(), false));
    }
    penAnchorLastPos = { x: pos.x, y: pos.y };
  }

  const functions: SidebarFunctions = {
    __sidebarSyncTool(tool, penBrush) {
      if (tool === 'pen' && active !== 'pen') resetPenTracking();
      active = tool;
      if (typeof penBrush === 'boolean') isPenBrush = penBrush;
      render();
      wake();
    },
    __sidebarShapeMenuSync(open, hasActiveTool) {
      shapeMenuOpen = open;
      if (open) wake();
      // The menu closed without a pick and nothing is active: clicks go to the desktop again.
      if (!open && active === null && !hasActiveTool) ignore(interactive(false));
    },
  };

  return {
    functions,
    start() {
      render();
      const penByDefault = () => {
        if (stopped) return;
        closeShapeMenu();
        active = 'pen';
        resetPenTracking();
        render();
        void interactive(true)
          .catch(() => undefined)
          .then(() => ignore(sendTool('pen')));
      };
      makeOverlay().then(
        () => {
          // The overlay's show answers only once its off-screen priming is over, so the pen can be
          // picked at once; calls that reach its page before it is up wait in its queue.
          penByDefault();
        },
        (error: unknown) => log('show_annotation_overlay failed', { error: String(error) }),
      );
      wake();
    },
    /** Ends this bar's part: no more beats, and a pen pick still waiting never comes. */
    stop() {
      stopped = true;
      rest();
    },
    pick: (tool: SidebarTool) => pick(tool, tool === 'spotlight'),
    /** The pointer entered (true) or left (false) the bar's window. */
    pointerOver(inside: boolean) {
      pointerInside = inside;
      quietBeats = 0;
      wake();
    },
    toggleShapeMenu,
    /** A click on the page outside every button. */
    closeShapeMenu,
    capture: () => ignore(call('trigger_annotation_region_capture')),
    endAnnotation,
    showTooltip(id: string, text: string) {
      ignore(callOverlay('showSidebarTooltip', text, anchorOf(id)));
    },
    hideTooltip() {
      ignore(callOverlay('hideSidebarTooltip'));
    },
    onKey(e: SidebarKey) {
      if (e.key === 'Escape') {
        e.preventDefault();
        void endAnnotation();
        return;
      }
      if (e.ctrlKey || e.altKey || e.metaKey) return;
      if (e.key.toLowerCase() !== 'z') return;
      e.preventDefault();
      void pick(e.shiftKey ? 'spotlight' : 'zoom', e.shiftKey);
    },
    isHighlighted(id: string): boolean {
      if (id === 'a-screen') return true;
      if (id === 't-rect') return active !== null && SHAPE_TYPES.has(active);
      return active !== null && buttonId(active) === id;
    },
    state: () => ({ active, isPenBrush, overlayOk, shapeMenuOpen }),
  };
}
