// The scene pass: every visible item in drawing order, with the path, image and shape caches.
import type { Box } from '../geometry/rect';
import { getDrawableBounds, getIndexBounds, moduleOf, placed } from '../kinds';
import {
  isEffectRegion,
  isPenStroke,
  isScreenshotImage,
  isShapeItem,
  isWhiteboardImage,
  type Drawable,
  type EffectRegion,
  type ShapeItem,
} from '../model';
import { drawEffectRegion, type EffectSource, type SourceMapping } from '../render/effects';
import { isDrawableImageUrl, type ImageItem } from '../render/image';
import { PaintState } from '../render/paintState';
import { buildPenPath, paintPenStroke } from '../render/pen';
import type { PathCache } from './pathCache';
import type { RendererPerf } from './perf';
import type { ShapeBitmapCache } from './shapeBitmapCache';
import type { DragOverride, RenderState } from './types';
import { touches, type Viewport } from './viewport';

/** A shape is worth a bitmap when drawing it is costly: gradients, patterned borders, a turn. */
export function isComplexShape(shape: ShapeItem): boolean {
  return (
    shape.fill?.type === 'gradient' ||
    shape.border?.fill?.type === 'gradient' ||
    (shape.border?.type ?? 'solid') !== 'solid' ||
    Boolean(shape.rotation)
  );
}

/** One picture's levels of detail, by level: made, being made, or not asked for yet. */
type PictureLevels = (ImageBitmap | 'decoding' | undefined)[];

/** Images of image items: elements in the surface's map, decoded bitmaps kept by the engine. */
export interface SceneImages {
  /**
   * By picture (its data URL): the levels of detail made so far. A picture shown by several
   * items (one screenshot pasted many times) is decoded and scaled once for all of them.
   */
  levels: Map<string, PictureLevels>;
  /** The picture each item shows, so one no item shows any more can be let go. */
  shownBy: Map<string, string>;
  /** Raised when an element created here finishes loading. */
  onElementLoad: () => void;
  /** Raised when a decode finishes. */
  onBitmap: () => void;
  /** Set by a frame that met an image still loading: what it drew is not final. */
  incomplete: boolean;
}

export interface SceneContext {
  state: RenderState;
  viewport: Viewport;
  paths: PathCache;
  shapes: ShapeBitmapCache;
  images: SceneImages;
  perf: RendererPerf;
  override: DragOverride | null;
  /** Item-space areas being redrawn; only items reaching into them are drawn. Absent: all. */
  only?: readonly Box[];
  /** Copy of what is drawn so far, for effect regions over drawn content. */
  snapshot: () => {
    canvas: HTMLCanvasElement | OffscreenCanvas;
    ctx: CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;
  } | null;
}

function imageElement(item: ImageItem, c: SceneContext): HTMLImageElement | null {
  const cache = c.state.imageCache;
  let element = cache?.get(item.id);
  if (!element) {
    if (typeof Image === 'undefined' || !isDrawableImageUrl(item.dataUrl)) return null;
    element = takeDecodedPicture(item.dataUrl);
    if (!element) {
      element = new Image();
      element.onload = () => c.images.onElementLoad();
      element.src = item.dataUrl;
    }
    cache?.set(item.id, element);
  }
  return element.complete && element.naturalWidth > 0 ? element : null;
}

/** How long a picture decoded ahead waits for a renderer to take it before it is let go. */
const AHEAD_MS = 10_000;

/** Pictures decoded before any item showed them, by data URL. */
const decodedAhead = new Map<string, { element: HTMLImageElement; timer: ReturnType<typeof setTimeout> }>();

/**
 * Hands a picture already decoded (a paste decodes its picture to measure it) to the renderer
 * that first shows it: the item then draws at its first frame from that decode instead of
 * loading the data URL into an element of its own and waiting for it.
 */
export function offerDecodedPicture(dataUrl: string, element: HTMLImageElement): void {
  clearTimeout(decodedAhead.get(dataUrl)?.timer);
  const timer = setTimeout(() => {
    if (decodedAhead.get(dataUrl)?.element === element) decodedAhead.delete(dataUrl);
  }, AHEAD_MS);
  decodedAhead.set(dataUrl, { element, timer });
}

function takeDecodedPicture(dataUrl: string): HTMLImageElement | undefined {
  const ahead = decodedAhead.get(dataUrl);
  if (!ahead) return undefined;
  decodedAhead.delete(dataUrl);
  clearTimeout(ahead.timer);
  return ahead.element;
}

/** Finer levels than this are never made: past it a picture is a few pixels on screen anyway. */
const MAX_IMAGE_LEVEL = 6;

/**
 * The level of detail a picture is drawn from: level k holds the picture at 1/2^k of its size, the
 * smallest that still has at least as many pixels as the screen shows. Scaling a full-size picture
 * down at every frame is what made boards of screenshots slow to pan and zoom.
 */
export function imageLevel(
  naturalWidth: number,
  naturalHeight: number,
  shownWidth: number,
  shownHeight: number,
): number {
  const ratio = Math.min(naturalWidth / Math.max(1, shownWidth), naturalHeight / Math.max(1, shownHeight));
  if (!(ratio >= 2)) return 0;
  return Math.min(MAX_IMAGE_LEVEL, Math.floor(Math.log2(ratio)));
}

/**
 * Makes a level from the smallest finer level already made, so zooming out scales a small bitmap
 * down instead of decoding the picture again; only without any is the element decoded.
 */
function decodeLevel(
  element: HTMLImageElement,
  size: { width: number; height: number },
  levels: PictureLevels,
  level: number,
  c: SceneContext,
): void {
  if (levels[level] !== undefined || typeof createImageBitmap !== 'function') return;
  let source: ImageBitmap | HTMLImageElement = element;
  for (let k = level - 1; k >= 0; k--) {
    const finer = levels[k];
    if (finer && finer !== 'decoding') {
      source = finer;
      break;
    }
  }
  levels[level] = 'decoding';
  const width = Math.max(1, Math.ceil(size.width / 2 ** level));
  const height = Math.max(1, Math.ceil(size.height / 2 ** level));
  const made =
    level === 0
      ? createImageBitmap(source)
      : createImageBitmap(source, { resizeWidth: width, resizeHeight: height, resizeQuality: 'medium' });
  made.then(
    (decoded) => {
      // A picture let go meanwhile keeps nothing.
      if (levels[level] !== 'decoding') return decoded.close?.();
      levels[level] = decoded;
      c.images.onBitmap();
    },
    () => {
      if (levels[level] === 'decoding') levels[level] = undefined;
    },
  );
}

function imageSource(item: ImageItem, c: SceneContext): CanvasImageSource | null {
  const element = imageElement(item, c);
  if (!element) {
    // A loading image is drawn by a later frame; a refused or broken one never will be.
    if (c.state.imageCache?.get(item.id)?.complete === false) c.images.incomplete = true;
    return null;
  }
  c.images.shownBy.set(item.id, item.dataUrl);
  let levels = c.images.levels.get(item.dataUrl);
  if (!levels) {
    levels = [];
    c.images.levels.set(item.dataUrl, levels);
  }
  const size = { width: element.naturalWidth, height: element.naturalHeight };
  const scale = c.viewport.s * c.viewport.f;
  const level = imageLevel(size.width, size.height, item.width * scale, item.height * scale);
  const bitmap = levels[level];
  if (bitmap && bitmap !== 'decoding') {
    c.perf.count('bitmapCacheHits');
    return bitmap;
  }
  c.perf.count('bitmapCacheMisses');
  decodeLevel(element, size, levels, level, c);
  // Meanwhile the nearest level already made stands in, finer ones first.
  for (let k = level - 1; k >= 0; k--) {
    const finer = levels[k];
    if (finer && finer !== 'decoding') return finer;
  }
  for (let k = level + 1; k <= MAX_IMAGE_LEVEL; k++) {
    const coarser = levels[k];
    if (coarser && coarser !== 'decoding') return coarser;
  }
  return element;
}

/** Closes a picture's levels. */
export function closeLevels(levels: PictureLevels): void {
  for (const made of levels) if (made && made !== 'decoding') made.close?.();
  levels.length = 0;
}

function drawOne(
  ctx: CanvasRenderingContext2D,
  run: PaintState,
  item: Drawable,
  c: SceneContext,
  bucket: number,
): void {
  const { state } = c;
  if (isPenStroke(item)) {
    const path = c.paths.getOrBuild(item.id, item, () => (item.points.length >= 2 ? buildPenPath(item) : null), c.perf);
    if (item.isEraser) {
      // The items lie on a canvas of their own above the screenshot: an eraser clears annotations
      // below it and lets the screenshot show through, never cutting into the screenshot.
      run.settle();
      ctx.save();
      ctx.globalCompositeOperation = 'destination-out';
      const own = PaintState.begin(ctx);
      try {
        paintPenStroke(own, item, path ?? undefined);
      } finally {
        own.end();
      }
      ctx.restore();
      return;
    }
    paintPenStroke(run, item, path ?? undefined);
    return;
  }
  if (isWhiteboardImage(item) || isScreenshotImage(item)) {
    moduleOf(item).paint(run, item, { viewScale: c.viewport.s, imageSource: (image) => imageSource(image, c) });
    return;
  }
  if (
    isShapeItem(item) &&
    state.viewTransform &&
    isComplexShape(item) &&
    item.id !== state.editingShapeTextId &&
    !c.override?.has(item.id)
  ) {
    const bitmap = c.shapes.getOrBuild(item, bucket, c.viewport.f, c.perf);
    if (bitmap) {
      run.settle();
      ctx.drawImage(bitmap.canvas, bitmap.box.x, bitmap.box.y, bitmap.box.width, bitmap.box.height);
      return;
    }
  }
  const editing = isShapeItem(item) ? state.editingShapeTextId : state.editingTextId;
  moduleOf(item).paint(run, item, { viewScale: c.viewport.s, editingTextId: editing });
}

function effectSourceOf(
  c: SceneContext,
  snapshot: EffectSource | null,
): { source: EffectSource | null; mapping: SourceMapping | null } {
  if (snapshot) {
    const vt = c.state.viewTransform;
    const f = c.viewport.f;
    return {
      source: snapshot,
      mapping: vt
        ? { scale: vt.effectiveScale * f, offsetX: vt.offsetX * f, offsetY: vt.offsetY * f }
        : { scale: f, offsetX: 0, offsetY: 0 },
    };
  }
  return {
    source: (c.state.screenshotImg as EffectSource | null | undefined) ?? null,
    mapping: { scale: 1, offsetX: 0, offsetY: 0 },
  };
}

/** Draws the items of the state onto `ctx`, whose viewport is already set up. */
export function drawScene(ctx: CanvasRenderingContext2D, c: SceneContext): void {
  const { state, viewport, perf } = c;
  perf.startScene();
  c.images.incomplete = false;
  const vt = state.viewTransform;
  const bucket = vt ? Math.max(0.25, Math.round(vt.effectiveScale * 4) / 4) : 1;
  const only = c.only;
  const visible = (item: Drawable) => {
    if (only) {
      const box = getIndexBounds(item);
      return !box || only.some((r) => touches(box, r));
    }
    if (!viewport.visible) return true;
    const box = getDrawableBounds(item);
    return !box || touches(box, viewport.visible);
  };
  const overDrawn = !state.screenshotImg && state.allDrawables.some(isEffectRegion);
  const deferred: EffectRegion[] = [];
  const run = PaintState.begin(ctx);
  try {
    for (const stored of state.allDrawables) {
      const item = placed(stored);
      if (!visible(item)) {
        perf.count('totalCulled');
        continue;
      }
      perf.count('totalDrawn');
      if (isEffectRegion(item)) {
        if (overDrawn) deferred.push(item);
        else {
          run.settle();
          const { source, mapping } = effectSourceOf(c, null);
          if (source) drawEffectRegion(ctx, item, source, mapping);
        }
        continue;
      }
      drawOne(ctx, run, item, c, bucket);
    }
    run.settle();
    if (deferred.length > 0) {
      // Effects over drawn content read a copy of everything drawn so far, not themselves.
      const snap = c.snapshot();
      if (snap) {
        snap.ctx.setTransform(1, 0, 0, 1, 0, 0);
        snap.ctx.clearRect(0, 0, snap.canvas.width, snap.canvas.height);
        snap.ctx.drawImage(ctx.canvas, 0, 0);
        const { source, mapping } = effectSourceOf(c, snap.canvas as EffectSource);
        for (const region of deferred) drawEffectRegion(ctx, region, source, mapping);
      }
    }
  } finally {
    run.end();
  }
}
