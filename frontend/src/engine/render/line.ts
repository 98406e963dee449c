import type { Gradient, LineCap, LineStroke, LineStyle } from '../model';
import { alphaOf, lineGradient, rgbaText } from './color';
import { paintOn, type PaintState } from './paintState';
import { lineDash } from './strokeStyle';

/** Cap size: at least this many item units, else 3.5 stroke widths. */
const CAP_MIN_SIZE = 12;
const CAP_SIZE_WIDTHS = 3.5;
const CAP_SPREAD = Math.PI / 5;
const DOT_RADIUS_WIDTHS = 1.4;
const SQUARE_SIDE_WIDTHS = 2.8;

interface StrokeEnds {
  startX: number;
  startY: number;
  endX: number;
  endY: number;
  color: string;
  opacity: number;
  gradient?: Gradient;
}

/**
 * The paint of a line or arrow. A gradient keeps its stop colours; the item's opacity is then
 * applied by the caller as global alpha, so a gradient item fades like a plain one.
 */
export function strokePaint(ctx: CanvasRenderingContext2D, item: StrokeEnds): string | CanvasGradient {
  if (item.gradient) return lineGradient(ctx, item.gradient, item.startX, item.startY, item.endX, item.endY);
  return rgbaText(item.color, alphaOf(item.opacity));
}

/** Gradients of line and arrow records; a gradient is not tied to the context that made it. */
const gradients = new WeakMap<StrokeEnds, CanvasGradient>();

/** `strokePaint`, with a record's gradient made once. */
export function cachedStrokePaint(ctx: CanvasRenderingContext2D, item: StrokeEnds): string | CanvasGradient {
  if (!item.gradient) return rgbaText(item.color, alphaOf(item.opacity));
  let gradient = gradients.get(item);
  if (!gradient) {
    gradient = lineGradient(ctx, item.gradient, item.startX, item.startY, item.endX, item.endY);
    gradients.set(item, gradient);
  }
  return gradient;
}

export function applyStrokeStyle(state: PaintState, style: LineStyle, width: number, cap: CanvasLineCap): void {
  state.lineWidth(width);
  state.lineCap(style === 'dotted' ? 'round' : cap);
  state.lineJoin('round');
  state.dash(lineDash(style, width));
}

const linePaths = new WeakMap<LineStroke, Path2D>();

function linePath(line: LineStroke): Path2D {
  let path = linePaths.get(line);
  if (!path) {
    path = new Path2D();
    path.moveTo(line.startX, line.startY);
    path.lineTo(line.endX, line.endY);
    linePaths.set(line, path);
  }
  return path;
}

export function paintLine(state: PaintState, line: LineStroke): void {
  state.unrotated();
  state.alpha(line.gradient ? alphaOf(line.opacity) : 1);
  state.stroke(cachedStrokePaint(state.ctx, line));
  applyStrokeStyle(state, line.style, line.width, 'round');
  state.ctx.stroke(linePath(line));
}

export function drawLine(ctx: CanvasRenderingContext2D, line: LineStroke, state?: PaintState): void {
  paintOn(ctx, state, (s) => paintLine(s, line));
}

function drawCap(ctx: CanvasRenderingContext2D, cap: LineCap, x: number, y: number, theta: number, w: number): void {
  const d = Math.max(CAP_SIZE_WIDTHS * w, CAP_MIN_SIZE);
  const left = { x: x - d * Math.cos(theta - CAP_SPREAD), y: y - d * Math.sin(theta - CAP_SPREAD) };
  const right = { x: x - d * Math.cos(theta + CAP_SPREAD), y: y - d * Math.sin(theta + CAP_SPREAD) };
  ctx.beginPath();
  switch (cap) {
    case 'arrow':
      ctx.lineWidth = w;
      ctx.lineCap = 'round';
      ctx.lineJoin = 'round';
      ctx.setLineDash([]);
      ctx.moveTo(left.x, left.y);
      ctx.lineTo(x, y);
      ctx.lineTo(right.x, right.y);
      ctx.stroke();
      return;
    case 'filled':
      ctx.moveTo(x, y);
      ctx.lineTo(left.x, left.y);
      ctx.lineTo(right.x, right.y);
      ctx.closePath();
      ctx.fill();
      return;
    case 'dot':
      ctx.arc(x, y, DOT_RADIUS_WIDTHS * w, 0, Math.PI * 2);
      ctx.fill();
      return;
    case 'square': {
      const half = (SQUARE_SIDE_WIDTHS * w) / 2;
      ctx.save();
      ctx.translate(x, y);
      ctx.rotate(theta);
      ctx.fillRect(-half, -half, 2 * half, 2 * half);
      ctx.restore();
      return;
    }
    default:
      return;
  }
}

/**
 * The end decorations of a line, for the editor's own renderer and image export; the shared
 * render engine leaves them out.
 */
export function drawLineCaps(ctx: CanvasRenderingContext2D, line: LineStroke): void {
  const start = line.startCap ?? 'none';
  const end = line.endCap ?? 'none';
  if (start === 'none' && end === 'none') return;
  const theta = Math.atan2(line.endY - line.startY, line.endX - line.startX);
  ctx.save();
  const paint = strokePaint(ctx, line);
  if (line.gradient) ctx.globalAlpha *= alphaOf(line.opacity);
  ctx.strokeStyle = paint;
  ctx.fillStyle = paint;
  drawCap(ctx, start, line.startX, line.startY, theta + Math.PI, line.width);
  drawCap(ctx, end, line.endX, line.endY, theta, line.width);
  ctx.restore();
}
