// Bitmaps of costly shapes (gradients, patterned borders, turned), per shape record and zoom
// bucket, kept within a byte budget and evicted least recently drawn first.
import type { Box } from '../geometry/rect';
import type { ShapeItem } from '../model';
import { makeCanvas, releaseCanvas, type AnyCanvas } from '../render/canvas2d';
import { drawShape } from '../render/shape';
import type { RendererPerf } from './perf';

export const SHAPE_CACHE_MAX_BYTES = 64 * 1024 * 1024;
export const SHAPE_CACHE_MAX_SIDE = 4096;

interface Entry {
  item: ShapeItem;
  bucket: number;
  canvas: AnyCanvas;
  bytes: number;
  box: Box;
}

export interface ShapeBitmap {
  canvas: AnyCanvas;
  /** The item-space box to draw it into. */
  box: Box;
}

/** The shape's box grown by half its border plus one, turned with the shape. */
export function shapeBitmapBox(shape: ShapeItem): Box | null {
  const grow = (shape.border?.width ?? 0) / 2 + 1;
  const w = shape.width + 2 * grow;
  const h = shape.height + 2 * grow;
  if (!(w > 0) || !(h > 0)) return null;
  const cx = shape.x + shape.width / 2;
  const cy = shape.y + shape.height / 2;
  const r = ((shape.rotation ?? 0) * Math.PI) / 180;
  const W = r ? w * Math.abs(Math.cos(r)) + h * Math.abs(Math.sin(r)) : w;
  const H = r ? w * Math.abs(Math.sin(r)) + h * Math.abs(Math.cos(r)) : h;
  return { x: cx - W / 2, y: cy - H / 2, width: W, height: H };
}

export class ShapeBitmapCache {
  private readonly entries = new Map<string, Entry>();
  bytesUsed = 0;

  constructor(
    readonly maxBytes = SHAPE_CACHE_MAX_BYTES,
    readonly maxPixelsPerShape = SHAPE_CACHE_MAX_SIDE * SHAPE_CACHE_MAX_SIDE,
  ) {}

  get size(): number {
    return this.entries.size;
  }

  getOrBuild(shape: ShapeItem, bucket: number, deviceFactor: number, perf?: RendererPerf): ShapeBitmap | null {
    const entry = this.entries.get(shape.id);
    if (entry && entry.item === shape && entry.bucket === bucket) {
      // Map order is the recency order: move the hit to the newest end.
      this.entries.delete(shape.id);
      this.entries.set(shape.id, entry);
      perf?.count('shapeCacheHits');
      return { canvas: entry.canvas, box: entry.box };
    }
    perf?.count('shapeCacheMisses');
    this.invalidate(shape.id);
    const box = shapeBitmapBox(shape);
    if (!box) return null;
    const scale = bucket * deviceFactor;
    const w = Math.max(1, Math.ceil(box.width * scale));
    const h = Math.max(1, Math.ceil(box.height * scale));
    if (w * h > this.maxPixelsPerShape) return null;
    const made = makeCanvas(w, h);
    if (!made) return null;
    const ctx = made.ctx as CanvasRenderingContext2D;
    ctx.setTransform(scale, 0, 0, scale, -box.x * scale, -box.y * scale);
    drawShape(ctx, shape);
    const bytes = w * h * 4;
    while (this.bytesUsed + bytes > this.maxBytes && this.entries.size > 0) {
      const oldest = this.entries.keys().next().value as string;
      this.invalidate(oldest);
      perf?.count('shapeCacheEvictions');
    }
    this.entries.set(shape.id, { item: shape, bucket, canvas: made.canvas, bytes, box });
    this.bytesUsed += bytes;
    return { canvas: made.canvas, box };
  }

  invalidate(id: string): void {
    const entry = this.entries.get(id);
    if (!entry) return;
    this.entries.delete(id);
    this.bytesUsed -= entry.bytes;
  }

  clear(): void {
    for (const entry of this.entries.values()) releaseCanvas(entry.canvas);
    this.entries.clear();
    this.bytesUsed = 0;
  }

  has(id: string): boolean {
    return this.entries.has(id);
  }
}
