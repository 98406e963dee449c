// Blur, pixelate and redact regions: a brush path whose pixels are treated. The pixels come from a
// source image (the items drawn so far, the screenshot, or the target canvas itself).
import { effectBounds } from '../geometry/bounds';
import type { EffectRegion, StrokePoint } from '../model';
import { drawBlurred } from './blur';
import { makeCanvas, releaseCanvas, type AnyCanvas, type AnyContext } from './canvas2d';
import type { PaintState } from './paintState';

/** Source pixel = item coordinate x scale + offset. */
export interface SourceMapping {
  scale: number;
  offsetX: number;
  offsetY: number;
}

export type EffectSource = CanvasImageSource & {
  width: number | SVGAnimatedLength;
  height: number | SVGAnimatedLength;
};

const DEFAULT_BLUR_RADIUS = 10;
const DEFAULT_PIXEL_SIZE = 10;
const MIN_PIXEL_SIZE = 2;
const BLUR_MARGIN_RADII = 3;
const REDACT_DEFAULT_COLOR = '#000000';
/**
 * The most pixels one blur or pixelate region works on. A larger region, or a wider blur, is
 * treated at a lower resolution and scaled back: a blur that wide shows no detail a lower
 * resolution would lose, and a file of 500 regions still opens in seconds.
 */
const EFFECT_PIXEL_BUDGET = 2_000_000;
/** Past this deviation a blur is computed at the resolution that brings it down to this. */
const FULL_RESOLUTION_BLUR = 16;
/** A patterned redaction's canvas reaches this far past the brush on every side. */
const PATTERN_PAD = 2;

const PREVIEW_COLOURS: Record<string, string> = {
  blur: 'rgba(59, 130, 246, 0.35)',
  pixelate: 'rgba(168, 85, 247, 0.35)',
  redact: 'rgba(0, 0, 0, 0.6)',
};
const PREVIEW_OTHER = 'rgba(128, 128, 128, 0.3)';

/** Strokes (or, for one point, fills) the brush path with round ends, shifted by (dx, dy). */
function brush(ctx: AnyContext, points: readonly StrokePoint[], width: number, dx = 0, dy = 0): void {
  ctx.beginPath();
  if (points.length === 1) {
    ctx.arc(points[0].x + dx, points[0].y + dy, width / 2, 0, Math.PI * 2);
    ctx.fill();
    return;
  }
  ctx.moveTo(points[0].x + dx, points[0].y + dy);
  for (let i = 1; i < points.length; i++) ctx.lineTo(points[i].x + dx, points[i].y + dy);
  ctx.lineWidth = width;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.stroke();
}

const sizeOf = (v: number | SVGAnimatedLength): number => (typeof v === 'number' ? v : v.baseVal.value);

/**
 * Copies the item-space rectangle (x, y, w, h) of the source into `into` at (0, 0), w by h pixels.
 * Only the part inside the source is copied; the rest stays empty where it is. A failing copy
 * leaves it empty.
 */
function copyArea(
  into: AnyContext,
  source: EffectSource,
  m: SourceMapping,
  x: number,
  y: number,
  w: number,
  h: number,
  outW = w,
  outH = h,
): void {
  const sw = sizeOf(source.width);
  const sh = sizeOf(source.height);
  if (sw <= 0 || sh <= 0) return;
  const sx0 = x * m.scale + m.offsetX;
  const sy0 = y * m.scale + m.offsetY;
  const sx1 = (x + w) * m.scale + m.offsetX;
  const sy1 = (y + h) * m.scale + m.offsetY;
  const cx0 = Math.max(0, Math.floor(sx0));
  const cy0 = Math.max(0, Math.floor(sy0));
  const cx1 = Math.min(sw, Math.ceil(sx1));
  const cy1 = Math.min(sh, Math.ceil(sy1));
  if (cx1 <= cx0 || cy1 <= cy0) return;
  const kx = outW / (sx1 - sx0);
  const ky = outH / (sy1 - sy0);
  try {
    into.drawImage(
      source,
      cx0,
      cy0,
      cx1 - cx0,
      cy1 - cy0,
      (cx0 - sx0) * kx,
      (cy0 - sy0) * ky,
      (cx1 - cx0) * kx,
      (cy1 - cy0) * ky,
    );
  } catch {
    // A tainted or broken source leaves the area empty.
  }
}

/** Keeps only the brush path of `canvas` (whose origin is item (ox, oy)). */
function keepBrush(ctx: AnyContext, region: EffectRegion, ox: number, oy: number): void {
  ctx.save();
  ctx.globalCompositeOperation = 'destination-in';
  ctx.fillStyle = '#000000';
  ctx.strokeStyle = '#000000';
  brush(ctx, region.points, region.strokeWidth, -ox, -oy);
  ctx.restore();
}

/** The resolution (working pixels per item unit, at most 1) that keeps w x h within the budget. */
const budgetScale = (w: number, h: number): number => Math.min(1, Math.sqrt(EFFECT_PIXEL_BUDGET / (w * h)));

function drawBlur(ctx: CanvasRenderingContext2D, region: EffectRegion, source: EffectSource, m: SourceMapping): void {
  const b = effectBounds(region);
  if (!b) return;
  // A radius past the region's own size blurs it to the same even colour as that size does.
  const r = Math.min(Math.max(1, region.blurRadius || DEFAULT_BLUR_RADIUS), Math.max(1, b.width, b.height));
  const x = Math.floor(b.x - BLUR_MARGIN_RADII * r);
  const y = Math.floor(b.y - BLUR_MARGIN_RADII * r);
  const w = Math.ceil(b.width + 2 * BLUR_MARGIN_RADII * r);
  const h = Math.ceil(b.height + 2 * BLUR_MARGIN_RADII * r);
  if (w <= 0 || h <= 0) return;
  const k = Math.min(budgetScale(w, h), FULL_RESOLUTION_BLUR / r, 1);
  const kw = Math.max(1, Math.ceil(w * k));
  const kh = Math.max(1, Math.ceil(h * k));
  const copy = makeCanvas(kw, kh);
  const blurred = makeCanvas(kw, kh);
  if (!copy || !blurred) return;
  copyArea(copy.ctx, source, m, x, y, w, h, kw, kh);
  drawBlurred(blurred.ctx, copy.canvas, r * (kw / w));
  blurred.ctx.save();
  blurred.ctx.scale(kw / w, kh / h);
  keepBrush(blurred.ctx, region, x, y);
  blurred.ctx.restore();
  place(ctx, blurred.canvas, region, x, y, w, h);
  releaseCanvas(copy.canvas);
  releaseCanvas(blurred.canvas);
}

function drawPixelate(
  ctx: CanvasRenderingContext2D,
  region: EffectRegion,
  source: EffectSource,
  m: SourceMapping,
): void {
  const b = effectBounds(region);
  if (!b) return;
  const x = Math.floor(b.x);
  const y = Math.floor(b.y);
  const w = Math.ceil(b.width);
  const h = Math.ceil(b.height);
  if (w <= 0 || h <= 0) return;
  // Blocks grow on a region so large that its blocks would pass the budget: never left unhidden.
  const size = Math.max(
    MIN_PIXEL_SIZE,
    region.pixelSize || DEFAULT_PIXEL_SIZE,
    Math.sqrt((w * h) / EFFECT_PIXEL_BUDGET),
  );
  const sw = Math.max(1, Math.ceil(w / size));
  const sh = Math.max(1, Math.ceil(h / size));
  // The blocks are drawn at no more than the budget's resolution; placing them scales them back.
  const k = budgetScale(w, h);
  const kw = Math.max(1, Math.ceil(w * k));
  const kh = Math.max(1, Math.ceil(h * k));
  const small = makeCanvas(sw, sh);
  const blocks = makeCanvas(kw, kh);
  if (!small || !blocks) return;
  small.ctx.imageSmoothingEnabled = true;
  copyArea(small.ctx, source, m, x, y, w, h, sw, sh);
  blocks.ctx.imageSmoothingEnabled = false;
  blocks.ctx.drawImage(small.canvas, 0, 0, sw, sh, 0, 0, kw, kh);
  blocks.ctx.save();
  blocks.ctx.scale(kw / w, kh / h);
  keepBrush(blocks.ctx, region, x, y);
  blocks.ctx.restore();
  place(ctx, blocks.canvas, region, x, y, w, h);
  releaseCanvas(small.canvas);
  releaseCanvas(blocks.canvas);
}

function place(
  ctx: CanvasRenderingContext2D,
  canvas: AnyCanvas,
  region: EffectRegion,
  x: number,
  y: number,
  w: number,
  h: number,
): void {
  ctx.save();
  ctx.globalAlpha *= alphaShare(region.opacity);
  ctx.drawImage(canvas, x, y, w, h);
  ctx.restore();
}

const alphaShare = (opacity: number | undefined): number => Math.max(0, Math.min(100, opacity ?? 100)) / 100;

function drawRedact(ctx: CanvasRenderingContext2D, region: EffectRegion): void {
  const colour = region.redactColor || REDACT_DEFAULT_COLOR;
  const pattern = region.redactPattern ?? 'solid';
  ctx.save();
  ctx.globalAlpha *= alphaShare(region.opacity);
  if (pattern === 'solid') {
    ctx.fillStyle = colour;
    ctx.strokeStyle = colour;
    brush(ctx, region.points, region.strokeWidth);
    ctx.restore();
    return;
  }
  const b = effectBounds(region);
  if (!b) {
    ctx.restore();
    return;
  }
  const ox = b.x - PATTERN_PAD;
  const oy = b.y - PATTERN_PAD;
  const w = Math.ceil(b.width) + 2 * PATTERN_PAD;
  const h = Math.ceil(b.height) + 2 * PATTERN_PAD;
  const art = makeCanvas(w, h);
  if (!art) {
    ctx.restore();
    return;
  }
  const p = art.ctx;
  const sw = region.strokeWidth;
  if (pattern === 'lines') {
    const spacing = Math.max(5, 0.15 * sw);
    const d = Math.ceil(Math.hypot(w, h));
    p.strokeStyle = colour;
    p.lineWidth = Math.max(1.5, 0.06 * sw);
    p.beginPath();
    for (let a = -d; a < 2 * d; a += spacing) {
      p.moveTo(a, 0);
      p.lineTo(a + h, h);
    }
    p.stroke();
  } else {
    const spacing = Math.max(6, 0.18 * sw);
    const radius = Math.max(1.5, 0.06 * sw);
    p.fillStyle = colour;
    p.beginPath();
    for (let i = 0; i * spacing < w + spacing; i++) {
      for (let j = 0; j * spacing < h + spacing; j++) {
        p.moveTo(i * spacing + radius, j * spacing);
        p.arc(i * spacing, j * spacing, radius, 0, Math.PI * 2);
      }
    }
    p.fill();
  }
  keepBrush(p, region, ox, oy);
  ctx.drawImage(art.canvas, ox, oy, w, h);
  ctx.restore();
}

/** The mapping that reads the target canvas itself: its current transform, when it only scales and shifts. */
function mappingOfTransform(ctx: CanvasRenderingContext2D): SourceMapping {
  const m = ctx.getTransform();
  if (m.b === 0 && m.c === 0 && m.a === m.d && m.a > 0) return { scale: m.a, offsetX: m.e, offsetY: m.f };
  return { scale: 1, offsetX: 0, offsetY: 0 };
}

/**
 * Draws one effect region in item space. `source` defaults to the target canvas; `mapping`
 * (item to source pixels) defaults to the target's transform when the source is the target,
 * else to one pixel per item unit.
 */
export function drawEffectRegion(
  ctx: CanvasRenderingContext2D,
  region: EffectRegion,
  source?: EffectSource | null,
  mapping?: SourceMapping | null,
): void {
  if (!region.points || region.points.length === 0) return;
  if (region.effectType === 'redact') {
    drawRedact(ctx, region);
    return;
  }
  const from = source ?? ctx.canvas;
  const m = mapping ?? (from === ctx.canvas ? mappingOfTransform(ctx) : { scale: 1, offsetX: 0, offsetY: 0 });
  if (region.effectType === 'blur') drawBlur(ctx, region, from, m);
  else if (region.effectType === 'pixelate') drawPixelate(ctx, region, from, m);
}

/** An effect region in a run of items: it reads what the run has drawn so far. */
export function paintEffectRegion(
  state: PaintState,
  region: EffectRegion,
  source?: EffectSource | null,
  mapping?: SourceMapping | null,
): void {
  state.settle();
  drawEffectRegion(state.ctx, region, source, mapping);
}

/** The trail of an effect stroke being drawn. */
export function drawEffectPreview(
  ctx: CanvasRenderingContext2D,
  points: readonly StrokePoint[],
  strokeWidth: number,
  tool: string,
): void {
  if (points.length === 0) return;
  const colour = PREVIEW_COLOURS[tool] ?? PREVIEW_OTHER;
  ctx.save();
  ctx.fillStyle = colour;
  ctx.strokeStyle = colour;
  brush(ctx, points, strokeWidth);
  ctx.restore();
}
