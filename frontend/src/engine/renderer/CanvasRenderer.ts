// The render engine of a page: draws the items and the interaction state of a surface on its
// scene and interaction canvases, at most once per display frame each.
import { makeCanvas, releaseCanvas, type AnyCanvas, type AnyContext } from '../render/canvas2d';
import { releaseScratch } from '../render/scratch';
import type { StrokePoint } from '../model';
import { DragOverrideCache } from './dragOverride';
import { drawInteraction } from './interaction';
import { PathCache } from './pathCache';
import { RendererPerf } from './perf';
import { closeLevels, drawScene, type SceneContext, type SceneImages } from './scene';
import { ShapeBitmapCache } from './shapeBitmapCache';
import { PortsLayer } from './portsLayer';
import { StaticLayer } from './staticLayer';
import { NO_HOVER, type DragOverride, type HoverRecord, type MarqueeState, type RenderState } from './types';
import { applyViewTransform, computeViewport, setUpCanvas, type Viewport } from './viewport';
import { changedBoxes, deviceRects, itemRect } from './partialRedraw';
import { isEffectRegion } from '../model';

type Canvas = HTMLCanvasElement;

export interface CanvasRendererOptions {
  requestFrame?: (callback: () => void) => number;
  cancelFrame?: (handle: number) => void;
  now?: () => number;
  deviceRatio?: () => number;
  shapeCache?: ShapeBitmapCache;
}

const hasWindow = typeof window !== 'undefined';

/** Sets one field of a hover record; whether it changed. */
function setHoverField<K extends keyof HoverRecord>(record: HoverRecord, key: K, value: HoverRecord[K]): boolean {
  if (record[key] === value) return false;
  record[key] = value;
  return true;
}

export class CanvasRenderer {
  readonly perf: RendererPerf;
  private canvas: Canvas | null = null;
  private ctx: CanvasRenderingContext2D | null = null;
  private dynCanvas: Canvas | null = null;
  private dynCtx: CanvasRenderingContext2D | null = null;
  private sceneState: RenderState | null = null;
  private dynState: RenderState | null = null;
  private sceneFrame: number | null = null;
  private dynFrame: number | null = null;
  private hover: HoverRecord = NO_HOVER;
  private marquee: MarqueeState | null = null;
  private penPreview: readonly StrokePoint[] | null = null;
  private highlighterPreview: readonly StrokePoint[] | null = null;
  private override: DragOverride | null = null;
  private readonly overrideListeners = new Set<(map: DragOverride | null) => void>();
  private readonly overrideCache = new DragOverrideCache();
  private readonly paths = new PathCache();
  readonly shapeCache: ShapeBitmapCache;
  private readonly staticLayer = new StaticLayer();
  private readonly portsLayer = new PortsLayer();
  private snapshotCanvas: { canvas: AnyCanvas; ctx: AnyContext } | null = null;
  private readonly images: SceneImages;
  private readonly requestFrame: (callback: () => void) => number;
  private readonly cancelFrame: (handle: number) => void;
  private readonly now: () => number;
  private readonly deviceRatio: () => number;

  constructor(options: CanvasRendererOptions = {}) {
    // Without a window (tests under Node) a timer stands in; Node's typings give its id as an
    // object, though the handle only goes back to clearTimeout.
    this.requestFrame =
      options.requestFrame ??
      ((cb) => (hasWindow ? window.requestAnimationFrame(cb) : (setTimeout(cb, 16) as unknown as number)));
    this.cancelFrame = options.cancelFrame ?? ((h) => (hasWindow ? window.cancelAnimationFrame(h) : clearTimeout(h)));
    this.now = options.now ?? (() => performance.now());
    this.deviceRatio = options.deviceRatio ?? (() => (hasWindow ? window.devicePixelRatio || 1 : 1));
    this.perf = new RendererPerf(this.now);
    this.shapeCache = options.shapeCache ?? new ShapeBitmapCache();
    this.images = {
      levels: new Map(),
      shownBy: new Map(),
      onElementLoad: () => this.canvas?.dispatchEvent(new Event('imageloaded')),
      onBitmap: () => this.requestScene(),
      incomplete: false,
    };
  }

  // ---- canvases

  attach(canvas: Canvas): void {
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    this.canvas = canvas;
    this.ctx = ctx;
  }

  detach(): void {
    if (this.sceneFrame !== null) this.cancelFrame(this.sceneFrame);
    this.sceneFrame = null;
    this.canvas = null;
    this.ctx = null;
    this.sceneState = null;
    this.detachDynamic();
    this.hover = NO_HOVER;
    this.marquee = null;
    this.override = null;
    this.overrideCache.clear();
    this.penPreview = null;
    this.highlighterPreview = null;
    for (const levels of this.images.levels.values()) closeLevels(levels);
    this.images.levels.clear();
    this.images.shownBy.clear();
    releaseCanvas(this.snapshotCanvas?.canvas);
    this.snapshotCanvas = null;
    releaseScratch();
    this.paths.clear();
    this.staticLayer.clear();
    this.portsLayer.release();
    this.shapeCache.clear();
  }

  attachDynamic(canvas: Canvas): void {
    const ctx = canvas.getContext('2d');
    if (!ctx) return;
    this.dynCanvas = canvas;
    this.dynCtx = ctx;
  }

  detachDynamic(): void {
    if (this.dynFrame !== null) this.cancelFrame(this.dynFrame);
    this.dynFrame = null;
    this.dynCanvas = null;
    this.dynCtx = null;
    this.dynState = null;
  }

  // ---- requests

  markDirty(state: RenderState): void {
    this.markStaticDirty(state);
  }

  markStaticDirty(state: RenderState): void {
    this.sceneState = state;
    this.requestScene();
  }

  markDynamicDirty(state: RenderState): void {
    if (!this.dynCanvas) {
      this.markStaticDirty(state);
      return;
    }
    this.dynState = state;
    this.requestDynamic();
  }

  private requestScene(): void {
    if (!this.canvas || this.sceneFrame !== null) return;
    this.sceneFrame = this.requestFrame(() => {
      this.sceneFrame = null;
      this.runFrame(() => {
        if (!this.ctx || !this.canvas || !this.sceneState) return;
        if (this.dynCanvas) this.renderStatic(this.ctx, this.canvas, this.sceneState);
        else this.render(this.ctx, this.canvas, this.sceneState);
      });
    });
  }

  private requestDynamic(): void {
    if (!this.dynCanvas || this.dynFrame !== null) return;
    this.perf.count('interactionFrames');
    this.dynFrame = this.requestFrame(() => {
      this.dynFrame = null;
      this.runFrame(() => {
        const state = this.dynState ?? this.sceneState;
        if (this.dynCtx && this.dynCanvas && state) this.renderDynamic(this.dynCtx, this.dynCanvas, state);
      });
    });
  }

  /** A change of hover, marquee or preview: the interaction canvas when there is one, else the scene. */
  private requestMarks(): void {
    if (this.dynCanvas && (this.dynState ?? this.sceneState)) this.requestDynamic();
    else if (this.sceneState) this.requestScene();
  }

  private runFrame(body: () => void): void {
    const start = this.now();
    body();
    this.perf.recordFrame(this.now() - start);
  }

  // ---- interaction state

  setHover(partial: Partial<HoverRecord>): void {
    const next = { ...this.hover };
    let changed = false;
    for (const key of Object.keys(partial) as (keyof HoverRecord)[])
      if (setHoverField(next, key, partial[key] ?? null)) changed = true;
    if (!changed) return;
    this.hover = next;
    this.requestMarks();
  }

  getHover(): HoverRecord {
    return this.hover;
  }

  clearHover(): void {
    this.setHover(NO_HOVER);
  }

  setMarquee(marquee: MarqueeState | null): void {
    const old = this.marquee;
    if (old === marquee) return;
    if (
      old &&
      marquee &&
      old.isSelecting === marquee.isSelecting &&
      old.startX === marquee.startX &&
      old.startY === marquee.startY &&
      old.currentX === marquee.currentX &&
      old.currentY === marquee.currentY
    ) {
      return;
    }
    this.marquee = marquee;
    this.requestMarks();
  }

  getMarquee(): MarqueeState | null {
    return this.marquee;
  }

  clearMarquee(): void {
    this.setMarquee(null);
  }

  setPenPreviewPoints(points: readonly StrokePoint[] | null): void {
    this.penPreview = points;
    this.requestMarks();
  }

  setHighlighterPreviewPoints(points: readonly StrokePoint[] | null): void {
    this.highlighterPreview = points;
    this.requestMarks();
  }

  setDragOverride(map: DragOverride | null): void {
    if (map === this.override) return;
    this.override = map;
    for (const listener of this.overrideListeners) {
      try {
        listener(map);
      } catch {
        // A listener's failure must not stop the drag.
      }
    }
    if (this.sceneState) this.requestScene();
    if (this.dynCanvas && (this.dynState ?? this.sceneState)) this.requestDynamic();
  }

  getDragOverride(): DragOverride | null {
    return this.override;
  }

  clearDragOverride(): void {
    this.setDragOverride(null);
  }

  subscribeDragOverride(listener: (map: DragOverride | null) => void): () => void {
    this.overrideListeners.add(listener);
    return () => this.overrideListeners.delete(listener);
  }

  getEffectiveState(): RenderState | null {
    if (!this.sceneState || !this.override) return null;
    return this.overrideCache.apply(this.sceneState, this.override);
  }

  // ---- items that left their lists

  invalidatePath(id: string): void {
    this.paths.invalidate(id);
  }

  invalidateShape(id: string): void {
    this.shapeCache.invalidate(id);
  }

  releaseImage(id: string): void {
    const url = this.images.shownBy.get(id);
    this.images.shownBy.delete(id);
    if (url === undefined) return;
    for (const other of this.images.shownBy.values()) if (other === url) return;
    const levels = this.images.levels.get(url);
    if (levels) closeLevels(levels);
    this.images.levels.delete(url);
  }

  // ---- frame bodies

  render(ctx: CanvasRenderingContext2D, canvas: Canvas, state: RenderState): void {
    this.renderStatic(ctx, canvas, state);
    const applied = this.overrideCache.apply(state, this.override);
    const v = computeViewport(applied, this.deviceRatio());
    // A blit or a partial pass leaves the context unscaled: the marks are drawn in item space.
    applyViewTransform(ctx, applied, v);
    this.interactionOn(ctx, applied, v);
  }

  renderStatic(ctx: CanvasRenderingContext2D, canvas: Canvas, given: RenderState): void {
    const state = this.overrideCache.apply(given, this.override);
    const v = computeViewport(state, this.deviceRatio());
    if (state.viewTransform && state.isPanning && this.staticLayer.usable(state, v)) {
      this.staticLayer.blit(ctx, canvas, state, v);
      this.perf.count('staticCacheBlits');
      return;
    }
    if (this.redrawChanged(ctx, canvas, state, v)) return;
    setUpCanvas(ctx, canvas, state, v);
    drawScene(ctx, this.sceneContext(state, v, canvas));
    this.perf.setShapeCacheBytes(this.shapeCache.bytesUsed);
    if (state.viewTransform) {
      this.staticLayer.store(canvas, state, !this.images.incomplete);
      this.perf.count('staticLayerRedraws');
    }
  }

  /**
   * With the same camera and only a few items changed since the last full scene, puts that scene
   * back and draws again just where the changed items were and are. False when a full pass is due.
   */
  private redrawChanged(ctx: CanvasRenderingContext2D, canvas: Canvas, state: RenderState, v: Viewport): boolean {
    const vt = state.viewTransform;
    if (!vt) return false;
    const previous = this.staticLayer.itemsIfOnlyItemsChanged(state, v);
    if (!previous) return false;
    // Effects over drawn content sample the canvas: a partial pass would sample them twice.
    if (!state.screenshotImg && state.allDrawables.some(isEffectRegion)) return false;
    const boxes = previous === state.allDrawables ? [] : changedBoxes(previous, state.allDrawables);
    if (!boxes) return false;
    this.staticLayer.restore(ctx, canvas);
    const rects = deviceRects(boxes, vt, v).filter((r) => r.width > 0 && r.height > 0);
    if (rects.length > 0) {
      ctx.save();
      ctx.beginPath();
      for (const r of rects) ctx.rect(r.x, r.y, r.width, r.height);
      ctx.clip();
      for (const r of rects) ctx.clearRect(r.x, r.y, r.width, r.height);
      applyViewTransform(ctx, state, v);
      ctx.imageSmoothingEnabled = true;
      drawScene(
        ctx,
        this.sceneContext(
          state,
          v,
          canvas,
          rects.map((r) => itemRect(r, vt, v)),
        ),
      );
      ctx.restore();
    }
    this.perf.setShapeCacheBytes(this.shapeCache.bytesUsed);
    this.staticLayer.store(canvas, state, rects.length === 0 || !this.images.incomplete);
    this.perf.count('staticLayerRedraws');
    return true;
  }

  renderDynamic(ctx: CanvasRenderingContext2D, canvas: Canvas, given: RenderState): void {
    const state = this.overrideCache.apply(given, this.override);
    const v = computeViewport(state, this.deviceRatio());
    setUpCanvas(ctx, canvas, state, v);
    this.interactionOn(ctx, state, v);
  }

  private interactionOn(
    ctx: CanvasRenderingContext2D,
    state: RenderState,
    v: ReturnType<typeof computeViewport>,
  ): void {
    drawInteraction(ctx, {
      state,
      viewport: v,
      hover: this.hover,
      marquee: this.marquee,
      penPreview: this.penPreview,
      highlighterPreview: this.highlighterPreview,
      override: this.override,
      portsLayer: this.portsLayer,
    });
  }

  private sceneContext(
    state: RenderState,
    viewport: Viewport,
    canvas: Canvas,
    only?: SceneContext['only'],
  ): SceneContext {
    return {
      state,
      viewport,
      paths: this.paths,
      shapes: this.shapeCache,
      images: this.images,
      perf: this.perf,
      override: this.override,
      only,
      snapshot: () => this.snapshot(canvas.width, canvas.height),
    };
  }

  private snapshot(width: number, height: number) {
    if (
      !this.snapshotCanvas ||
      this.snapshotCanvas.canvas.width !== width ||
      this.snapshotCanvas.canvas.height !== height
    ) {
      this.snapshotCanvas = makeCanvas(width, height);
    }
    return this.snapshotCanvas as { canvas: AnyCanvas; ctx: CanvasRenderingContext2D } | null;
  }
}

/** The page's one engine; each surface attaches its canvases while it is shown. */
export const canvasRenderer = new CanvasRenderer();
