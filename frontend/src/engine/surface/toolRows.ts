// What a press does, by tool. A surface's profile lists the items that take a press whatever the
// tool (the editor's insets and spotlights), then one row per tool: `first` runs before the items
// under the pointer are picked, `empty` when the press met none. A tool without a row selects and
// drags what it presses and draws a marquee elsewhere. A new tool or surface adds rows here (or
// passes them in `ControllerOptions.toolRows`) rather than branches in the controller.
import type { ConnectorPress } from '../connectors/gestures';
import { getPortOf } from '../connectors/ports';
import type { Point } from '../geometry/vec';
import type { Surface } from '../hit/surface';
import { DRAWN_KINDS, ITEM_KINDS } from '../kinds';
import { hitImage } from '../hit/itemHits';
import {
  allDrawables,
  type ArrowStroke,
  type Drawable,
  type EffectType,
  type Spotlight,
  type ZoomInset,
} from '../model';
import type { ItemStoreState } from '../store/state';
import { startStroke } from '../strokes';
import { createStrokePoint } from '../strokes/smoothing';
import { calloutAt, placeCallout } from './callouts';
import type { GestureHost } from './host';
import { regionsOverImage, type DragAction } from './itemDrag';
import type { PressTarget } from './pressResolution';
import { pressSpotlight, spotlightAt } from './spotlight';
import { selectOf } from './storeAccess';
import type { Modifiers, SurfaceOptions } from './types';

/** A press as the rows see it, in canvas units. */
export interface Press {
  p: Point;
  mods: Modifiers;
  /** The click count: 2 on the second press of a double click. */
  detail: number;
  button: number;
  time: number;
  state: ItemStoreState;
}

export interface ToolRow {
  /**
   * Takes the press before the items under the pointer are picked; false lets it through. A row
   * that takes the press tells the host's listeners itself when it changed something.
   */
  first?(h: GestureHost, press: Press): boolean;
  /** The press met no item to pick. */
  empty?(h: GestureHost, press: Press): void;
}

/** Takes a press whatever the tool, or returns false. */
export type PressClaim = (h: GestureHost, press: Press) => boolean;

export type ToolRows = Readonly<Record<string, ToolRow>>;

/**
 * The surface's settings as the controller takes them: the rows of tools a surface's host adds to
 * (or puts in place of) its profile's rows ride beside the settings every gesture sees, so the
 * settings' type never refers back to the rows.
 */
export interface ControllerOptions extends SurfaceOptions {
  toolRows?: ToolRows;
}

export interface SurfaceProfile {
  /** Tried in order before the tool's row. */
  claims: readonly PressClaim[];
  tools: ToolRows;
}

const EFFECT_TOOL_LIST = ['blur', 'pixelate', 'redact'] as const satisfies readonly EffectType[];
export const EFFECT_TOOLS: ReadonlySet<string> = new Set(EFFECT_TOOL_LIST);

/** The tools that draw a new item by dragging, and the option panel each closes as it starts. */
const DRAW_PANEL = {
  pen: 'setPenPanelOpen',
  highlighter: 'setHighlighterPanelOpen',
  line: 'setLinePanelOpen',
  arrow: 'setArrowPanelOpen',
  shapes: null,
} as const;
type DrawTool = keyof typeof DRAW_PANEL;

/** A press on what lies under the pointer: a port, the selection, an item or one of its handles. */
export function pressTarget(h: GestureHost, press: Press, target: PressTarget, toggling: boolean): void {
  const { p, time, state } = press;
  if (target.kind === 'port') {
    const port = getPortOf(target.shape, target.direction, h.options.surface);
    const connector: ConnectorPress = { time, x: p.x, y: p.y, shape: target.shape, direction: target.direction };
    h.gesture = { kind: 'connector', press: connector, end: port ?? p, snap: null };
    h.cursor = 'crosshair';
    h.store.setIsDrawing(true);
  } else if (target.kind === 'group') startGroup(h, p, state);
  else if (target.kind === 'item') pressItem(h, target.item, p, state, toggling);
  else {
    if (target.kind === 'move' && target.item.type === 'callout' && h.options.surface === 'whiteboard')
      h.labelEditOnRelease = target.item.id;
    const action: DragAction =
      target.kind === 'resize'
        ? { kind: 'resize', handle: target.handle }
        : target.kind === 'end'
          ? { kind: 'end', end: target.end }
          : { kind: target.kind };
    startDrag(h, target.item, action, p, state);
  }
}

/** A press that met nothing and whose tool has no `empty` row: the selection marquee. */
export function startMarquee(h: GestureHost, p: Point): void {
  h.store.selectMultiple([]);
  const q = h.clamp(p);
  h.gesture = { kind: 'marquee', start: q, current: q };
  h.cursor = 'default';
  h.options.engine?.setMarquee({ isSelecting: true, startX: q.x, startY: q.y, currentX: q.x, currentY: q.y });
}

function pressItem(h: GestureHost, item: Drawable, p: Point, state: ItemStoreState, toggling: boolean): void {
  if (!toggling && item.type === 'callout' && state.selectedShapeId === item.id && h.options.surface === 'whiteboard')
    h.labelEditOnRelease = item.id;
  if (toggling) {
    if (state.selectedIds.size === 0) {
      const single = singleSelectedId(state);
      if (single) h.store.selectMultiple([single]);
    }
    h.store.toggleSelection(item.id);
    return;
  }
  h.store.selectMultiple([]);
  selectOf(h.store, item);
  if (item.type === 'text') h.options.tools.actions.setTextPanelOpen(true);
  const attached =
    item.type === 'arrow' && !!((item as ArrowStroke).sourceShapeId || (item as ArrowStroke).targetShapeId);
  if (!attached) startDrag(h, item, { kind: 'move' }, p, h.store.getState());
}

function startDrag(h: GestureHost, item: Drawable, action: DragAction, p: Point, state: ItemStoreState): void {
  h.gesture = {
    kind: 'drag',
    item,
    action,
    press: p,
    shapes: state.shapes,
    arrows: state.arrowStrokes,
    regions: state.effectRegions,
    override: null,
  };
  h.store.setIsDragging(true);
  if (action.kind === 'rotate') h.store.setIsRotating(true);
}

function startGroup(h: GestureHost, p: Point, state: ItemStoreState): void {
  const members = allDrawables(state).filter((item) => state.selectedIds.has(item.id));
  const linked = members
    .filter((m) => m.type === 'image')
    .flatMap((image) => regionsOverImage(image, state.effectRegions));
  const spotlights = state.spotlights.filter((s) => state.selectedIds.has(s.id));
  const zooms = state.zooms.filter((z) => state.selectedIds.has(z.id));
  h.gesture = { kind: 'group', press: p, last: p, members, linked, spotlights, zooms, override: null };
  h.store.setIsDragging(true);
}

function startDrawing(h: GestureHost, tool: DrawTool, q: Point, time: number): void {
  for (const kind of DRAWN_KINDS) if (h.store.getState()[ITEM_KINDS[kind].selection]) h.store.selectMultiple([]);
  const panel = DRAW_PANEL[tool];
  if (panel) h.options.tools.actions[panel](false);
  if (tool === 'pen' || tool === 'highlighter') {
    h.gesture = { kind: 'stroke', capture: startStroke(tool, q.x, q.y, h.bounded ? h.options.size() : null, time) };
    pushStrokePreview(h);
  } else if (tool === 'line' || tool === 'arrow') h.gesture = { kind: 'segment', tool, start: q, end: q };
  else h.gesture = { kind: 'box', start: q, corner: q };
  h.store.setIsDrawing(true);
}

/** Hands the stroke under way to the render engine's preview. */
export function pushStrokePreview(h: GestureHost): void {
  const g = h.gesture;
  if (g.kind !== 'stroke' || !h.options.engine) return;
  if (g.capture.tool === 'pen') h.options.engine.setPenPreviewPoints(g.capture.points);
  else h.options.engine.setHighlighterPreviewPoints(g.capture.points);
}

function pressMagnifier(h: GestureHost, inset: ZoomInset | null, p: Point, state: ItemStoreState): void {
  if (inset && state.selectedIds.has(inset.id)) return startGroup(h, p, state);
  if (inset) {
    h.options.tools.actions.setSelectedTool('zoom-in');
    h.store.selectMultiple([]);
    if (h.text.editing?.kind === 'shape') h.text.cancel();
    h.gesture = h.magnifier.startMove(inset, p);
    return;
  }
  h.gesture = { kind: 'zoom-marquee', start: p, current: p };
  h.options.engine?.setMarquee({ isSelecting: true, startX: p.x, startY: p.y, currentX: p.x, currentY: p.y });
}

/** Grabs the spotlight pressed (or, with none, starts drawing a new one). */
function pressSpotlightAt(h: GestureHost, press: Press, spot: Spotlight | null): boolean {
  // The right button neither draws nor grabs a spotlight.
  if (press.button === 2) return true;
  if (spot && press.state.selectedIds.has(spot.id)) startGroup(h, press.p, press.state);
  else {
    const tools = h.options.tools;
    h.gesture = pressSpotlight(h.store, tools.actions, tools.get(), spot, press.p);
  }
  h.notify();
  return true;
}

/** The editor's insets: a press on one, or any press of the zoom tool, goes to the magnifier. */
const magnifierClaim: PressClaim = (h, press) => {
  const inset = h.magnifier.at(press.p);
  if (!inset && h.tool !== 'zoom-in') return false;
  pressMagnifier(h, inset, press.p, press.state);
  h.notify();
  return true;
};

const spotlightClaim: PressClaim = (h, press) => {
  const spot = spotlightAt(h.store, press.p);
  return spot ? pressSpotlightAt(h, press, spot) : false;
};

const drawRow = (tool: DrawTool): ToolRow => ({
  empty: (h, { p, time }) => {
    startDrawing(h, tool, h.clamp(p), time);
    h.notify();
  },
});

const effectRow = (tool: EffectType): ToolRow => ({
  first: (h, { p, time, state }) => {
    // Off the image on an unbounded canvas an effect has nothing to cover.
    if (!h.bounded && !state.whiteboardImages.some((image) => hitImage(p.x, p.y, image))) return true;
    h.store.selectMultiple([]);
    const q = h.clamp(p);
    h.gesture = { kind: 'effect', tool, points: [createStrokePoint(q.x, q.y, undefined, time)], axis: null };
    h.store.setIsDrawing(true);
    h.notify();
    return true;
  },
});

const SHARED_ROWS: ToolRows = {
  spotlight: { first: (h, press) => pressSpotlightAt(h, press, null) },
  eraser: {
    first: (h, { p }) => {
      h.eraser.press(p.x, p.y, h.eraseContext());
      h.gesture = { kind: 'erase' };
      h.notify();
      return true;
    },
  },
  ...Object.fromEntries(EFFECT_TOOL_LIST.map((tool) => [tool, effectRow(tool)])),
  text: {
    empty: (h, { p, state }) => {
      h.text.pressWithTextTool(p, state);
      h.notify();
    },
  },
  ...Object.fromEntries((Object.keys(DRAW_PANEL) as DrawTool[]).map((tool) => [tool, drawRow(tool)])),
};

/**
 * The callout tool: places a callout, or selects (then edits) the one pressed. The whiteboard
 * returns to the select tool after placing one; the editor keeps the tool, so callouts are placed
 * one after another, each with the next number, and edits the label of a callout at once.
 */
const calloutRow = (keepTool: boolean): ToolRow => ({
  first: (h, { p, state }) => {
    if (h.text.editing?.kind === 'shape') {
      h.text.commit(true);
      return true;
    }
    const hit = calloutAt(h.store, p);
    if (hit) {
      // A press on the callout already selected edits its label once released.
      if (keepTool) h.calloutLabel = hit;
      else if (state.selectedShapeId === hit) h.labelEditOnRelease = hit;
      h.store.selectMultiple([]);
      h.store.selectShape(hit);
    } else {
      const calloutDefaults = h.options.tools.get().calloutDefaults;
      const id = placeCallout(h.store, p, calloutDefaults);
      if (!keepTool) h.options.tools.actions.setSelectedTool('select');
      h.calloutLabel = id;
    }
    h.notify();
    return true;
  },
});

export const PROFILES: Readonly<Record<Surface, SurfaceProfile>> = {
  editor: { claims: [magnifierClaim, spotlightClaim], tools: { ...SHARED_ROWS, callout: calloutRow(true) } },
  whiteboard: { claims: [], tools: { ...SHARED_ROWS, callout: calloutRow(false) } },
};

function singleSelectedId(state: ItemStoreState): string | null {
  return (
    state.selectedShapeId ??
    state.selectedPenStrokeId ??
    state.selectedHighlighterStrokeId ??
    state.selectedLineStrokeId ??
    state.selectedArrowStrokeId ??
    state.selectedTextItemId ??
    state.selectedWhiteboardImageId ??
    state.selectedEffectRegionId
  );
}
