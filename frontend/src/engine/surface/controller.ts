// Turns pointer gestures on a drawing surface into store operations. One gesture runs at a
// time; items being dragged live in an override until release, which writes them back and
// records one undo step for the whole drag.
import { FREE_END_PICK_PX, SNAP_RADIUS_PX, type ConnectorPress, type PortHover } from '../connectors/gestures';
import { findNearestPort, type PortOnShape } from '../connectors/portHit';
import { getPortOf } from '../connectors/ports';
import { EraseGesture } from '../eraser/gesture';
import type { Point } from '../geometry/vec';
import { hitImage, hitTestShape, hitTextItem } from '../hit/itemHits';
import { allDrawables, type ArrowStroke, type Drawable, type PortSide, type ShapeItem, type ZoomInset } from '../model';
import type { ItemStoreState } from '../store/state';
import { extendStroke, startStroke } from '../strokes';
import { createStrokePoint } from '../strokes/smoothing';
import { onStrokeAxis, snapAngle45, squareCorner } from './gestureMath';
import { dragPreview, groupPreview, regionsOverImage, type DragAction } from './itemDrag';
import { resolvePress, type PressContext } from './pressResolution';
import { selectOf, stillStored } from './storeAccess';
import { TextEditor } from './textEditor';
import { altArrow, applyQuickShape, finishConnector } from './connectorActions';
import { previewsOf } from './previews';
import { createDrawn, finishMarquee, writeBackDrag, type GroupOverlays } from './release';
import { calloutAt, placeCallout } from './callouts';
import { moveSpotlight, pressSpotlight, releaseSpotlight, spotlightAt } from './spotlight';
import { computeHover } from './hover';
import { Magnifier } from './magnifier';
import type { Gesture, Modifiers, QuickShapePopupOpen, SurfaceOptions, SurfacePreviews } from './types';

export const EFFECT_TOOLS: ReadonlySet<string> = new Set(['blur', 'pixelate', 'redact']);
/** Gestures whose release keeps their last move rather than moving to the release point first. */
const SETTLED_ON_RELEASE: ReadonlySet<Gesture['kind']> = new Set([
  'drag',
  'group',
  'erase',
  'marquee',
  'spotlight',
  'zoom-move',
  'zoom-marquee',
]);

const nextFrame = (task: () => void): void => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => task());
  else setTimeout(task, 16);
};
const DRAW_PANEL: Record<
  string,
  'setPenPanelOpen' | 'setHighlighterPanelOpen' | 'setLinePanelOpen' | 'setArrowPanelOpen'
> = {
  pen: 'setPenPanelOpen',
  highlighter: 'setHighlighterPanelOpen',
  line: 'setLinePanelOpen',
  arrow: 'setArrowPanelOpen',
};

export class SurfaceController {
  readonly options: SurfaceOptions;
  gesture: Gesture = { kind: 'idle' };
  quickShape: QuickShapePopupOpen | null = null;
  hoveredPort: PortHover | null = null;
  /** The callout whose label editor is open (or opens after the press that placed it). */
  calloutLabel: string | null = null;
  private labelEditOnRelease: string | null = null;
  cursor = 'default';
  /** The hovered rotation icon, where the "Rotate" tooltip shows. */
  rotateIcon: Point | null = null;
  readonly text: TextEditor;
  private readonly unwatchText: () => void;
  private readonly eraser: EraseGesture;
  private readonly listeners = new Set<() => void>();
  private lastPress: { time: number; point: Point } | null = null;
  /** Where the pointer was last seen over the canvas, where a gesture ends when it leaves. */
  private lastPointer: Point = { x: 0, y: 0 };
  /**
   * The second press of a double click landed on a port. The first press already did the port's
   * work as a quick click; the second press and the double click itself add nothing more.
   */
  private portPressedTwice = false;
  readonly magnifier: Magnifier;

  constructor(options: SurfaceOptions) {
    this.options = options;
    this.eraser = new EraseGesture(options.store);
    this.text = new TextEditor(options.store, options.tools, () => this.changed(), options.surface);
    this.unwatchText = this.text.watch();
    this.magnifier = new Magnifier({
      store: options.store,
      size: () => options.size(),
      scale: () => this.scale,
      now: () => this.now(),
      capture: options.captureZoomRegion,
      sceneCanvas: options.sceneCanvas,
      requestFrame: options.requestFrame ?? nextFrame,
    });
  }

  /** The surface has gone away: whatever is under way is dropped and late captures are ignored. */
  dispose(): void {
    this.cancel();
    this.unwatchText();
    this.magnifier.dispose();
  }

  get store() {
    return this.options.store;
  }
  get tool(): string {
    return this.options.tools.get().selectedTool;
  }
  /** Screen pixels per canvas unit. */
  get scale(): number {
    return this.options.camera()?.effectiveScale ?? this.options.displayScale?.() ?? 1;
  }
  private get bounded(): boolean {
    return !this.options.camera() || !!this.options.clipToImageBounds;
  }
  private now(): number {
    return this.options.now?.() ?? Date.now();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
  notify(): void {
    this.changed();
  }
  private changed(): void {
    for (const listener of this.listeners) listener();
  }

  /** Canvas units from a point relative to the canvas element's top-left corner. */
  toCanvas(sx: number, sy: number): Point {
    const cam = this.options.camera();
    if (cam) return { x: (sx - cam.offsetX) / cam.effectiveScale, y: (sy - cam.offsetY) / cam.effectiveScale };
    const s = this.scale;
    return { x: sx / s, y: sy / s };
  }
  toScreen(p: Point): Point {
    const cam = this.options.camera();
    if (cam) return { x: p.x * cam.effectiveScale + cam.offsetX, y: p.y * cam.effectiveScale + cam.offsetY };
    return { x: p.x * this.scale, y: p.y * this.scale };
  }
  /** Window pixels of a canvas point. */
  toClient(p: Point): Point {
    const s = this.toScreen(p);
    const origin = this.options.clientOrigin?.() ?? { x: 0, y: 0 };
    return { x: s.x + origin.x, y: s.y + origin.y };
  }
  private clamp(p: Point): Point {
    if (!this.bounded) return p;
    const { width, height } = this.options.size();
    return { x: Math.max(0, Math.min(width, p.x)), y: Math.max(0, Math.min(height, p.y)) };
  }

  private pressContext(state: ItemStoreState, mods: Modifiers, secondClick: boolean): PressContext {
    return {
      state,
      drawables: allDrawables(state),
      index: this.store.spatialIndex,
      s: this.scale,
      tool: this.tool,
      surface: this.options.surface,
      toggling: !!(mods.shift || mods.ctrl || mods.meta),
      secondClick,
      ports: this.options.camera() !== null,
    };
  }

  private eraseContext() {
    const t = this.options.tools.get();
    return { mode: t.eraserMode, eraserSize: t.eraserSize, viewScale: this.scale, surface: this.options.surface };
  }

  /** A press at p in canvas units. */
  pointerDown(p: Point, mods: Modifiers = {}, detail = 1, button = 0): void {
    if (this.gesture.kind !== 'idle') this.pointerUp(p, mods);
    const tool = this.tool;
    const state = this.store.getState();
    const time = this.now();
    this.lastPress = { time, point: p };
    this.lastPointer = p;
    // Any press on the canvas closes the quick-shape popup, whatever the tool.
    this.quickShape = null;
    this.portPressedTwice = false;

    if (this.options.surface === 'editor') {
      const inset = this.magnifier.at(p);
      if (inset || tool === 'zoom-in') {
        this.pressMagnifier(inset, p, state);
        return this.changed();
      }
    }
    const spot = this.options.surface === 'editor' ? spotlightAt(this.store, p) : null;
    if (spot || tool === 'spotlight') {
      // The right button neither draws nor grabs a spotlight.
      if (button === 2) return;
      if (spot && state.selectedIds.has(spot.id)) {
        this.startGroup(p, state);
        return this.changed();
      }
      const tools = this.options.tools;
      this.gesture = pressSpotlight(this.store, tools.actions as never, tools.get() as never, spot, p);
      return this.changed();
    }
    if (tool === 'callout' && this.options.surface === 'whiteboard') {
      if (this.text.editing?.kind === 'shape') return this.text.commit(true);
      const hit = calloutAt(this.store, p);
      if (hit) {
        // A press on the callout already selected edits its label once released.
        if (state.selectedShapeId === hit) this.labelEditOnRelease = hit;
        this.store.selectMultiple([]);
        this.store.selectShape(hit);
        return this.changed();
      }
      const calloutDefaults = this.options.tools.get().calloutDefaults;
      const id = placeCallout(this.store, p, { ...calloutDefaults, mode: calloutDefaults.mode as never });
      this.options.tools.actions.setSelectedTool('select');
      this.calloutLabel = id;
      return this.changed();
    }
    if (tool === 'eraser') {
      this.eraser.press(p.x, p.y, this.eraseContext());
      this.gesture = { kind: 'erase' };
      return this.changed();
    }
    if (EFFECT_TOOLS.has(tool)) {
      if (!this.bounded && !state.whiteboardImages.some((image) => hitImage(p.x, p.y, image))) return;
      this.store.selectMultiple([]);
      const q = this.clamp(p);
      this.gesture = { kind: 'effect', tool, points: [createStrokePoint(q.x, q.y, undefined, time)], axis: null };
      this.store.setIsDrawing(true);
      return this.changed();
    }

    const ctx = this.pressContext(state, mods, detail >= 2);
    const target = resolvePress(p.x, p.y, ctx);
    if (target?.kind === 'port' && detail >= 2) {
      this.portPressedTwice = true;
      return this.changed();
    }
    if (target) {
      if (target.kind === 'port') {
        const port = getPortOf(target.shape, target.direction, this.options.surface);
        const press: ConnectorPress = { time, x: p.x, y: p.y, shape: target.shape, direction: target.direction };
        this.gesture = { kind: 'connector', press, end: port ?? p, snap: null };
        this.cursor = 'crosshair';
        this.store.setIsDrawing(true);
      } else if (target.kind === 'group') this.startGroup(p, state);
      else if (target.kind === 'item') this.pressItem(target.item, p, state, ctx.toggling);
      else {
        if (target.kind === 'move' && target.item.type === 'callout' && this.options.surface === 'whiteboard')
          this.labelEditOnRelease = target.item.id;
        const action: DragAction =
          target.kind === 'resize'
            ? { kind: 'resize', handle: target.handle }
            : target.kind === 'end'
              ? { kind: 'end', end: target.end }
              : { kind: target.kind };
        this.startDrag(target.item, action, p, state);
      }
      return this.changed();
    }

    if (tool === 'text') {
      this.text.pressWithTextTool(p, state);
      return this.changed();
    }
    if (tool in DRAW_PANEL || tool === 'shapes') {
      this.startDrawing(tool, this.clamp(p), time);
      return this.changed();
    }
    this.store.selectMultiple([]);
    const q = this.clamp(p);
    this.gesture = { kind: 'marquee', start: q, current: q };
    this.cursor = 'default';
    this.options.engine?.setMarquee({ isSelecting: true, startX: q.x, startY: q.y, currentX: q.x, currentY: q.y });
    this.changed();
  }

  private pressMagnifier(inset: ZoomInset | null, p: Point, state: ItemStoreState): void {
    if (inset && state.selectedIds.has(inset.id)) return this.startGroup(p, state);
    if (inset) {
      this.options.tools.actions.setSelectedTool('zoom-in');
      this.store.selectMultiple([]);
      if (this.text.editing?.kind === 'shape') this.text.cancel();
      this.gesture = this.magnifier.startMove(inset, p);
      return;
    }
    this.gesture = { kind: 'zoom-marquee', start: p, current: p };
    this.options.engine?.setMarquee({ isSelecting: true, startX: p.x, startY: p.y, currentX: p.x, currentY: p.y });
  }

  private pressItem(item: Drawable, p: Point, state: ItemStoreState, toggling: boolean): void {
    if (
      !toggling &&
      item.type === 'callout' &&
      state.selectedShapeId === item.id &&
      this.options.surface === 'whiteboard'
    )
      this.labelEditOnRelease = item.id;
    if (toggling) {
      if (state.selectedIds.size === 0) {
        const single = singleSelectedId(state);
        if (single) this.store.selectMultiple([single]);
      }
      this.store.toggleSelection(item.id);
      return;
    }
    this.store.selectMultiple([]);
    selectOf(this.store, item);
    if (item.type === 'text') this.options.tools.actions.setTextPanelOpen(true);
    const attached =
      item.type === 'arrow' && !!((item as ArrowStroke).sourceShapeId || (item as ArrowStroke).targetShapeId);
    if (!attached) this.startDrag(item, { kind: 'move' }, p, this.store.getState());
  }

  private startDrag(item: Drawable, action: DragAction, p: Point, state: ItemStoreState): void {
    this.gesture = {
      kind: 'drag',
      item,
      action,
      press: p,
      shapes: state.shapes,
      arrows: state.arrowStrokes,
      regions: state.effectRegions,
      override: null,
    };
    this.store.setIsDragging(true);
    if (action.kind === 'rotate') this.store.setIsRotating(true);
  }

  private startGroup(p: Point, state: ItemStoreState): void {
    const members = allDrawables(state).filter((item) => state.selectedIds.has(item.id));
    const linked = members
      .filter((m) => m.type === 'image')
      .flatMap((image) => regionsOverImage(image, state.effectRegions));
    const spotlights = state.spotlights.filter((s) => state.selectedIds.has(s.id));
    const zooms = state.zooms.filter((z) => state.selectedIds.has(z.id));
    this.gesture = { kind: 'group', press: p, last: p, members, linked, spotlights, zooms, override: null };
    this.store.setIsDragging(true);
  }

  private startDrawing(tool: string, q: Point, time: number): void {
    for (const key of [
      'selectedShapeId',
      'selectedPenStrokeId',
      'selectedHighlighterStrokeId',
      'selectedLineStrokeId',
      'selectedArrowStrokeId',
      'selectedTextItemId',
    ] as const) {
      if (this.store.getState()[key]) this.store.selectMultiple([]);
    }
    const panel = DRAW_PANEL[tool];
    if (panel) this.options.tools.actions[panel](false);
    if (tool === 'pen' || tool === 'highlighter') {
      this.gesture = {
        kind: 'stroke',
        capture: startStroke(tool, q.x, q.y, this.bounded ? this.options.size() : null, time),
      };
      this.pushStrokePreview();
    } else if (tool === 'line' || tool === 'arrow') this.gesture = { kind: 'segment', tool, start: q, end: q };
    else this.gesture = { kind: 'box', start: q, corner: q };
    this.store.setIsDrawing(true);
  }

  private pushStrokePreview(): void {
    const g = this.gesture;
    if (g.kind !== 'stroke' || !this.options.engine) return;
    if (g.capture.tool === 'pen') this.options.engine.setPenPreviewPoints(g.capture.points);
    else this.options.engine.setHighlighterPreviewPoints(g.capture.points);
  }

  /** A pointer move to q in canvas units. */
  pointerMove(q: Point, mods: Modifiers = {}): void {
    const g = this.gesture;
    this.lastPointer = q;
    const shift = !!mods.shift;
    switch (g.kind) {
      case 'idle':
        return this.hover(q);
      case 'erase':
        this.eraser.move(q.x, q.y, this.eraseContext());
        break;
      case 'spotlight':
        moveSpotlight(this.store, g, q);
        break;
      case 'zoom-move':
        this.magnifier.move(g, q);
        break;
      case 'zoom-marquee':
      case 'marquee':
        g.current = g.kind === 'marquee' ? this.clamp(q) : q;
        this.options.engine?.setMarquee({
          isSelecting: true,
          startX: g.start.x,
          startY: g.start.y,
          currentX: g.current.x,
          currentY: g.current.y,
        });
        break;
      case 'effect': {
        let c = this.clamp(q);
        if (shift) ({ point: c, axis: g.axis } = onStrokeAxis(g.points[0], c, g.axis));
        else g.axis = null;
        g.points.push(createStrokePoint(c.x, c.y, undefined, this.now()));
        break;
      }
      case 'stroke':
        g.capture = extendStroke(g.capture, q.x, q.y, shift, this.bounded ? this.options.size() : null, this.now());
        this.pushStrokePreview();
        break;
      case 'segment':
        g.end = this.clamp(shift ? snapAngle45(g.start, q) : q);
        break;
      case 'box':
        g.corner = this.clamp(shift ? squareCorner(g.start, q) : q);
        break;
      case 'connector':
        g.snap = findNearestPort(
          q.x,
          q.y,
          this.store.getState().shapes,
          g.press.shape.id,
          SNAP_RADIUS_PX / this.scale,
          this.options.surface,
        );
        g.end = g.snap ? { x: g.snap.port.x, y: g.snap.port.y } : q;
        break;
      case 'drag': {
        // An item taken away meanwhile (an undo) ends the preview; the release then writes nothing.
        if (!stillStored(this.store.getState(), g.item)) {
          g.override = null;
          this.options.engine?.setDragOverride(null);
          break;
        }
        const bounds = this.options.camera() ? null : this.options.size();
        g.override = dragPreview({
          item: g.item,
          action: g.action,
          press: g.press,
          pointer: q,
          shift,
          s: this.scale,
          surface: this.options.surface,
          shapes: g.shapes,
          arrows: g.arrows,
          effectRegions: g.regions,
          bounds,
        });
        this.options.engine?.setDragOverride(new Map(g.override.map((i) => [i.id, i])));
        break;
      }
      case 'group':
        g.last = q;
        g.members = g.members.filter((m) => stillStored(this.store.getState(), m));
        g.override = groupPreview(g.members, g.linked, { x: q.x - g.press.x, y: q.y - g.press.y });
        this.options.engine?.setDragOverride(new Map(g.override.map((i) => [i.id, i])));
        break;
    }
    this.changed();
  }

  /** Release at q (also the pointer leaving the canvas with a gesture under way). */
  pointerUp(q: Point, mods: Modifiers = {}): void {
    const g = this.gesture;
    const labelEdit = this.labelEditOnRelease;
    this.labelEditOnRelease = null;
    // A press on the selected callout that did not drag it edits its label.
    if (labelEdit && (g.kind === 'idle' || (g.kind === 'drag' && !g.override))) {
      this.calloutLabel = labelEdit;
      if (g.kind === 'drag') this.finishDrag(null, []);
      this.gesture = { kind: 'idle' };
      return this.changed();
    }
    if (g.kind === 'idle') return;
    if (!SETTLED_ON_RELEASE.has(g.kind)) this.pointerMove(q, mods);
    this.gesture = { kind: 'idle' };
    const store = this.store;
    const state = store.getState();
    switch (g.kind) {
      case 'erase':
        this.eraser.release();
        break;
      case 'spotlight':
        releaseSpotlight(this.store, this.options.tools.actions as never, g);
        break;
      case 'marquee':
        this.finishMarquee(g.start, g.current, state);
        break;
      case 'zoom-marquee':
        this.options.engine?.setMarquee(null);
        this.magnifier.release(g);
        break;
      case 'zoom-move':
        this.magnifier.release(g);
        break;
      case 'effect':
      case 'stroke':
      case 'segment':
      case 'box':
        if (g.kind === 'stroke') {
          this.options.engine?.setPenPreviewPoints(null);
          this.options.engine?.setHighlighterPreviewPoints(null);
        }
        createDrawn(store, g);
        break;
      case 'connector':
        this.finishConnector(g.press, g.end, g.snap);
        break;
      case 'drag':
        this.finishDrag(g.override, [g.item.id]);
        break;
      case 'group': {
        const d = { x: g.last.x - g.press.x, y: g.last.y - g.press.y };
        this.finishDrag(
          g.override,
          g.members.map((m) => m.id),
          { spotlights: g.spotlights, zooms: g.zooms, d },
        );
        break;
      }
    }
    store.setIsDrawing(false);
    this.changed();
  }

  private finishMarquee(a: Point, b: Point, state: ItemStoreState): void {
    this.options.engine?.setMarquee(null);
    finishMarquee(this.store, this.options.surface, a, b, state);
    // A text item caught alone is selected as a click selects it, with its panel.
    if (this.store.getState().selectedTextItemId) this.options.tools.actions.setTextPanelOpen(true);
  }

  private finishDrag(override: Drawable[] | null, ids: string[], overlays?: GroupOverlays): void {
    this.options.engine?.setDragOverride(null);
    writeBackDrag(this.store, override, ids, overlays);
  }

  /** The pointer at q with no gesture under way: cursor, hovered item and port hints. */
  hover(q: Point): void {
    if (this.gesture.kind === 'marquee') {
      this.cursor = 'default';
      return;
    }
    if (this.gesture.kind !== 'idle') return;
    const state = this.store.getState();
    const result = computeHover(q, this.pressContext(state, {}, false), EFFECT_TOOLS.has(this.tool));
    this.hoveredPort = result.port;
    this.options.engine?.setHover(result.hover);
    const icon = result.rotateIcon ?? null;
    if (result.cursor !== this.cursor || icon?.x !== this.rotateIcon?.x || icon?.y !== this.rotateIcon?.y) {
      this.cursor = result.cursor;
      this.rotateIcon = icon;
      this.changed();
    }
  }

  private finishConnector(press: ConnectorPress, end: Point, snap: PortOnShape | null): void {
    finishConnector(this, press, end, snap);
  }

  /** Connects a hovered port to the shape in front of it, or to a new copy of its shape. */
  altArrow(shape: ShapeItem, direction: PortSide): void {
    altArrow(this, shape, direction);
  }

  /** The quick-shape popup's choice, completing the arrow it was opened for. */
  applyQuickShape(kind: string): void {
    applyQuickShape(this, kind);
    this.changed();
  }

  /** What the render engine draws for the gesture under way. */
  previews(): SurfacePreviews {
    return previewsOf(this.gesture, this.options.surface);
  }

  /**
   * The pointer left the canvas: a gesture under way ends where the pointer was last seen, and the
   * hover, port hints and "Rotate" tooltip go.
   */
  pointerLeave(): void {
    if (this.gesture.kind !== 'idle') this.pointerUp(this.lastPointer);
    this.clearHover();
  }

  /**
   * The hover, port hints and "Rotate" tooltip go until the pointer moves again: it left, or the
   * camera moved other items under it.
   */
  clearHover(): void {
    this.hoveredPort = null;
    this.rotateIcon = null;
    this.options.engine?.setHover({
      shapeId: null,
      penStrokeId: null,
      textId: null,
      portShapeId: null,
      portDirection: null,
    });
    this.changed();
  }

  /** Drops whatever is under way without writing it (the pointer was lost). */
  cancel(): void {
    if (this.gesture.kind === 'zoom-move') this.magnifier.cancel(this.gesture);
    this.options.engine?.setDragOverride(null);
    this.options.engine?.setMarquee(null);
    this.gesture = { kind: 'idle' };
    this.store.setIsDragging(false);
    this.store.setIsDrawing(false);
    this.changed();
  }

  /** The items a drag shows in place of their stored records. */
  dragOverride(): readonly Drawable[] | null {
    const g = this.gesture;
    return g.kind === 'drag' || g.kind === 'group' ? g.override : null;
  }

  /** Double click at p: a free connector end opens the quick-shape popup, else text editing starts. */
  doubleClick(p: Point, screen: Point): void {
    if (EFFECT_TOOLS.has(this.tool) || this.portPressedTwice) return;
    const state = this.store.getState();
    if (this.options.camera()) {
      const port = this.hoveredPort;
      if (port?.onPort && port.direction) {
        const shape = state.shapes.find((sh) => sh.id === port.shapeId);
        if (shape) {
          this.altArrow(shape, port.direction);
          return this.changed();
        }
      }
      const pick = freeEndNear(state.arrowStrokes, p, FREE_END_PICK_PX / this.scale);
      if (pick) {
        this.quickShape = { x: pick.x, y: pick.y, displayX: screen.x, displayY: screen.y, arrowId: pick.arrowId };
        return this.changed();
      }
    }
    const callout = this.options.surface === 'whiteboard' ? calloutAt(this.store, p) : null;
    if (callout) {
      this.store.selectMultiple([]);
      this.store.selectShape(callout);
      this.calloutLabel = callout;
      return this.changed();
    }
    const text = state.textItems.find((t) => hitTextItem(p.x, p.y, t));
    if (text) this.text.begin({ kind: 'text', id: text.id, buffer: text.text, justCreated: false });
    else {
      const shape = state.shapes.find((s) => hitTestShape(p.x, p.y, s, this.options.surface));
      if (shape) this.text.begin({ kind: 'shape', id: shape.id, buffer: shape.text ?? '' });
    }
    this.changed();
  }

  /** The time and place of the last press, for telling double clicks apart. */
  lastPressInfo(): { time: number; point: Point } | null {
    return this.lastPress;
  }
}

/**
 * The free connector end a double click picks: every arrow's free end is tried before any free
 * start, so a start never shadows the end of an arrow later in the list.
 */
function freeEndNear(
  arrows: readonly ArrowStroke[],
  p: Point,
  reach: number,
): { x: number; y: number; arrowId: string } | null {
  const near = (x: number, y: number) => Math.hypot(p.x - x, p.y - y) <= reach;
  const end = arrows.find((a) => !a.targetShapeId && near(a.endX, a.endY));
  if (end) return { x: end.endX, y: end.endY, arrowId: end.id };
  const start = arrows.find((a) => !a.sourceShapeId && near(a.startX, a.startY));
  return start ? { x: start.startX, y: start.startY, arrowId: start.id } : null;
}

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
