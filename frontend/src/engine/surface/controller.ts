// Turns pointer gestures on a drawing surface into store operations. One gesture runs at a
// time; items being dragged live in an override until release, which writes them back and
// records one undo step for the whole drag. What a press starts is looked up by tool in
// toolRows.ts, what a gesture does on move and release by its kind in gestureHandlers.ts.
import { FREE_END_PICK_PX, type PortHover } from '../connectors/gestures';
import { EraseGesture, type EraseContext } from '../eraser/gesture';
import type { Point } from '../geometry/vec';
import { hitTestShape, hitTextItem } from '../hit/itemHits';
import { allDrawables, type ArrowStroke, type Drawable, type PortSide, type ShapeItem } from '../model';
import type { ItemStoreState } from '../store/state';
import { resolvePress, type PressContext } from './pressResolution';
import { TextEditor } from './textEditor';
import { altArrow, applyQuickShape } from './connectorActions';
import { previewsOf } from './previews';
import { calloutAt } from './callouts';
import { computeHover } from './hover';
import { Magnifier } from './magnifier';
import { dropDrag, moveGesture, releaseGesture, settlesOnRelease } from './gestureHandlers';
import type { GestureHost } from './host';
import {
  EFFECT_TOOLS,
  PROFILES,
  pressTarget,
  startMarquee,
  type ControllerOptions,
  type Press,
  type ToolRow,
} from './toolRows';
import type { Gesture, Modifiers, QuickShapePopupOpen, SurfacePreviews } from './types';

const nextFrame = (task: () => void): void => {
  if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => task());
  else setTimeout(task, 16);
};
export class SurfaceController implements GestureHost {
  readonly options: ControllerOptions;
  gesture: Gesture = { kind: 'idle' };
  quickShape: QuickShapePopupOpen | null = null;
  hoveredPort: PortHover | null = null;
  /** The callout whose label editor is open (or opens after the press that placed it). */
  calloutLabel: string | null = null;
  labelEditOnRelease: string | null = null;
  cursor = 'default';
  /** The hovered rotation icon, where the "Rotate" tooltip shows. */
  rotateIcon: Point | null = null;
  readonly text: TextEditor;
  private readonly unwatchText: () => void;
  readonly eraser: EraseGesture;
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

  constructor(options: ControllerOptions) {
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
  get bounded(): boolean {
    return !this.options.camera() || !!this.options.clipToImageBounds;
  }
  now(): number {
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
  clamp(p: Point): Point {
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

  eraseContext(): EraseContext {
    const t = this.options.tools.get();
    return { mode: t.eraserMode, eraserSize: t.eraserSize, viewScale: this.scale, surface: this.options.surface };
  }

  /** The rows that decide what a press of each tool starts on this surface. */
  private row(tool: string): ToolRow | undefined {
    return this.options.toolRows?.[tool] ?? PROFILES[this.options.surface].tools[tool];
  }

  /** A press at p in canvas units. */
  pointerDown(p: Point, mods: Modifiers = {}, detail = 1, button = 0): void {
    if (this.gesture.kind !== 'idle') this.pointerUp(p, mods);
    const state = this.store.getState();
    const time = this.now();
    this.lastPress = { time, point: p };
    this.lastPointer = p;
    // Any press on the canvas closes the quick-shape popup, whatever the tool.
    this.quickShape = null;
    this.portPressedTwice = false;

    const press: Press = { p, mods, detail, button, time, state };
    if (PROFILES[this.options.surface].claims.some((claim) => claim(this, press))) return;
    const row = this.row(this.tool);
    if (row?.first?.(this, press)) return;

    const ctx = this.pressContext(state, mods, detail >= 2);
    const target = resolvePress(p.x, p.y, ctx);
    if (target?.kind === 'port' && detail >= 2) {
      this.portPressedTwice = true;
      return this.changed();
    }
    if (target) pressTarget(this, press, target, ctx.toggling);
    else if (row?.empty) return row.empty(this, press);
    else startMarquee(this, p);
    this.changed();
  }

  /** A pointer move to q in canvas units. */
  pointerMove(q: Point, mods: Modifiers = {}): void {
    const g = this.gesture;
    this.lastPointer = q;
    if (g.kind === 'idle') return this.hover(q);
    moveGesture(this, g.kind, g, q, mods);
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
      if (g.kind === 'drag') dropDrag(this);
      this.gesture = { kind: 'idle' };
      return this.changed();
    }
    if (g.kind === 'idle') return;
    if (!settlesOnRelease(g.kind)) this.pointerMove(q, mods);
    this.gesture = { kind: 'idle' };
    releaseGesture(this, g.kind, g);
    this.store.setIsDrawing(false);
    this.changed();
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
