import type { Box } from '../geometry/rect';
import { DEG_TO_RAD } from '../geometry/vec';
import type { Fill, Gradient } from '../model';

/** "#RRGGBB" and an alpha 0-1 as CSS rgba text. */
export function hexToRgba(hex: string, alpha: number): string {
  const r = parseInt(hex.slice(1, 3), 16);
  const g = parseInt(hex.slice(3, 5), 16);
  const b = parseInt(hex.slice(5, 7), 16);
  return `rgba(${r}, ${g}, ${b}, ${alpha})`;
}

/** rgba texts by colour and alpha, so a frame builds no strings; emptied when it grows large. */
const rgbaTexts = new Map<string, Map<number, string>>();
const MAX_CACHED_COLOURS = 512;

/** `hexToRgba`, remembered: the same colour and alpha give the same string object. */
export function rgbaText(hex: string, alpha: number): string {
  let byAlpha = rgbaTexts.get(hex);
  if (!byAlpha) {
    if (rgbaTexts.size >= MAX_CACHED_COLOURS) rgbaTexts.clear();
    byAlpha = new Map();
    rgbaTexts.set(hex, byAlpha);
  }
  let text = byAlpha.get(alpha);
  if (text === undefined) {
    text = hexToRgba(hex, alpha);
    byAlpha.set(alpha, text);
  }
  return text;
}

/** An opacity percentage as a canvas alpha; missing or broken values count as opaque. */
export function alphaOf(opacity: number | undefined): number {
  if (typeof opacity !== 'number' || Number.isNaN(opacity)) return 1;
  return Math.min(1, Math.max(0, opacity / 100));
}

function addStops(target: CanvasGradient, gradient: Gradient): void {
  for (const stop of gradient.stops) {
    const offset = Math.min(1, Math.max(0, (Number(stop.position) || 0) / 100));
    try {
      target.addColorStop(offset, stop.color);
    } catch {
      // A stop with an unreadable colour is left out rather than losing the whole item.
    }
  }
}

/** A gradient through the box centre at minus its angle, spanning the box diagonal. */
export function boxGradient(ctx: CanvasRenderingContext2D, gradient: Gradient, box: Box): CanvasGradient {
  const cx = box.x + box.width / 2;
  const cy = box.y + box.height / 2;
  const g = -gradient.angle * DEG_TO_RAD;
  const d = Math.hypot(box.width, box.height) / 2;
  const dx = Math.cos(g) * d;
  const dy = Math.sin(g) * d;
  const out = ctx.createLinearGradient(cx - dx, cy - dy, cx + dx, cy + dy);
  addStops(out, gradient);
  return out;
}

/** A gradient that starts at the line's start and runs its length along the gradient's own angle. */
export function lineGradient(
  ctx: CanvasRenderingContext2D,
  gradient: Gradient,
  startX: number,
  startY: number,
  endX: number,
  endY: number,
): CanvasGradient {
  const length = Math.hypot(endX - startX, endY - startY);
  const a = gradient.angle * DEG_TO_RAD;
  const out = ctx.createLinearGradient(startX, startY, startX + length * Math.cos(a), startY + length * Math.sin(a));
  addStops(out, gradient);
  return out;
}

/** The paint of a shape fill or border fill, fully opaque (the shape's opacity is global alpha). */
export function fillPaint(ctx: CanvasRenderingContext2D, fill: Fill, box: Box): string | CanvasGradient | null {
  if (fill.type === 'transparent') return null;
  if (fill.type === 'gradient' && fill.gradient) return boxGradient(ctx, fill.gradient, box);
  if (fill.color === 'transparent') return null;
  return fill.color;
}
