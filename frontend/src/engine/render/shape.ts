import { shapeGeometry, STICKY_FOLD_SHADE, traceFold } from '../geometry/shapes';
import { DEG_TO_RAD } from '../geometry/vec';
import type { ShapeItem } from '../model';
import { alphaOf, fillPaint } from './color';
import { featurePainter } from './painters';
import { drawShapeText } from './shapeText';
import { borderDash } from './strokeStyle';

export interface DrawShapeOptions {
  /** The shape whose text is being edited draws no text of its own (the editor shows it). */
  editingTextId?: string | null;
  /** Screen pixels per item unit, handed on to feature painters. */
  viewScale?: number;
}

/** Turns the context about the centre of a box by `degrees`. */
export function rotateAbout(ctx: CanvasRenderingContext2D, cx: number, cy: number, degrees: number): void {
  if (!degrees) return;
  ctx.translate(cx, cy);
  ctx.rotate(degrees * DEG_TO_RAD);
  ctx.translate(-cx, -cy);
}

interface ShapePaths {
  body: Path2D;
  border: Path2D | null;
  fold: Path2D | null;
}

/** Outline paths of a shape record, traced once and reused on every frame. */
const shapePaths = new WeakMap<ShapeItem, ShapePaths>();

function pathsOf(shape: ShapeItem, geometry: NonNullable<ReturnType<typeof shapeGeometry>>): ShapePaths {
  let paths = shapePaths.get(shape);
  if (!paths) {
    const roundness = shape.border?.roundness ?? 0;
    const body = new Path2D();
    geometry.traceBody(body, shape, roundness);
    const b = shape.border?.width ?? 0;
    let border: Path2D | null = null;
    if (b > 0) {
      border = new Path2D();
      geometry.traceBorder(border, shape, roundness, b);
    }
    let fold: Path2D | null = null;
    if (shape.type === 'sticky-note') {
      fold = new Path2D();
      traceFold(fold, shape);
    }
    paths = { body, border, fold };
    shapePaths.set(shape, paths);
  }
  return paths;
}

export function drawShape(ctx: CanvasRenderingContext2D, shape: ShapeItem, options: DrawShapeOptions = {}): void {
  if (shape.type === 'callout') {
    featurePainter('callout')?.(ctx, shape, options.viewScale ?? 1);
    return;
  }
  ctx.save();
  rotateAbout(ctx, shape.x + shape.width / 2, shape.y + shape.height / 2, shape.rotation);
  const baseAlpha = ctx.globalAlpha;
  const geometry = shapeGeometry(shape.type);
  if (geometry) {
    ctx.globalAlpha = baseAlpha * alphaOf(shape.opacity);
    const paths = pathsOf(shape, geometry);
    const fill = shape.fill ? fillPaint(ctx, shape.fill, shape) : null;
    if (fill) {
      ctx.fillStyle = fill;
      ctx.fill(paths.body);
    }
    if (paths.fold) {
      ctx.fillStyle = STICKY_FOLD_SHADE;
      ctx.fill(paths.fold);
    }
    const border = shape.border;
    const b = border?.width ?? 0;
    const stroke = b > 0 && border.fill ? fillPaint(ctx, border.fill, shape) : null;
    if (stroke && paths.border) {
      ctx.strokeStyle = stroke;
      ctx.lineWidth = b;
      ctx.lineCap = border.type === 'dotted' ? 'round' : 'butt';
      ctx.setLineDash(borderDash(border.type, b));
      ctx.stroke(paths.border);
    }
  }
  if (shape.text && shape.id !== options.editingTextId) {
    ctx.globalAlpha = baseAlpha;
    drawShapeText(ctx, shape);
  }
  ctx.restore();
}
