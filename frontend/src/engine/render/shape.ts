import { shapeGeometry, STICKY_FOLD_SHADE, traceFold } from '../geometry/shapes';
import { DEG_TO_RAD } from '../geometry/vec';
import type { ShapeItem } from '../model';
import { alphaOf, fillPaint } from './color';
import { paintOn, type Paint, type PaintState } from './paintState';
import { paintCallout } from './callout';
import { paintShapeText } from './shapeText';
import { borderDash } from './strokeStyle';

export interface DrawShapeOptions {
  /** The shape whose text is being edited draws no text of its own (the editor shows it). */
  editingTextId?: string | null;
  /** Screen pixels per item unit, handed on to feature painters. */
  viewScale?: number;
  /** The state of the run of items this shape is drawn in; without one the call keeps its own. */
  state?: PaintState;
}

/** Turns the context about the centre of a box by `degrees`. */
export function rotateAbout(ctx: CanvasRenderingContext2D, cx: number, cy: number, degrees: number): void {
  if (!degrees) return;
  ctx.translate(cx, cy);
  ctx.rotate(degrees * DEG_TO_RAD);
  ctx.translate(-cx, -cy);
}

/** What a shape record draws with, made once and reused on every frame. */
interface ShapeParts {
  body: Path2D;
  border: Path2D | null;
  fold: Path2D | null;
  fill: Paint | null;
  stroke: Paint | null;
  dash: readonly number[];
  cap: CanvasLineCap;
}

const shapeParts = new WeakMap<ShapeItem, ShapeParts>();

function partsOf(
  ctx: CanvasRenderingContext2D,
  shape: ShapeItem,
  geometry: NonNullable<ReturnType<typeof shapeGeometry>>,
): ShapeParts {
  let parts = shapeParts.get(shape);
  if (!parts) {
    const roundness = shape.border?.roundness ?? 0;
    const body = new Path2D();
    geometry.traceBody(body, shape, roundness);
    const border = shape.border;
    const b = border?.width ?? 0;
    let borderPath: Path2D | null = null;
    if (b > 0) {
      borderPath = new Path2D();
      geometry.traceBorder(borderPath, shape, roundness, b);
    }
    let fold: Path2D | null = null;
    if (shape.type === 'sticky-note') {
      fold = new Path2D();
      traceFold(fold, shape);
    }
    // Gradients are not tied to the context that made them, so one serves every frame.
    parts = {
      body,
      border: borderPath,
      fold,
      fill: shape.fill ? fillPaint(ctx, shape.fill, shape) : null,
      stroke: b > 0 && border.fill ? fillPaint(ctx, border.fill, shape) : null,
      dash: borderDash(border?.type ?? 'solid', b),
      cap: border?.type === 'dotted' ? 'round' : 'butt',
    };
    shapeParts.set(shape, parts);
  }
  return parts;
}

/** Draws a shape with the run's state; the context is left turned and coloured for the next item. */
export function paintShape(state: PaintState, shape: ShapeItem, editingTextId: string | null | undefined): void {
  const ctx = state.ctx;
  if (shape.type === 'callout') {
    paintCallout(state, shape, editingTextId);
    return;
  }
  state.rotateAbout(shape.x + shape.width / 2, shape.y + shape.height / 2, shape.rotation);
  const geometry = shapeGeometry(shape.type);
  if (geometry) {
    state.alpha(alphaOf(shape.opacity));
    const parts = partsOf(ctx, shape, geometry);
    if (parts.fill) {
      state.fill(parts.fill);
      ctx.fill(parts.body);
    }
    if (parts.fold) {
      state.fill(STICKY_FOLD_SHADE);
      ctx.fill(parts.fold);
    }
    if (parts.stroke && parts.border) {
      state.stroke(parts.stroke);
      state.lineWidth(shape.border.width);
      state.lineCap(parts.cap);
      state.lineJoin('miter');
      state.dash(parts.dash);
      ctx.stroke(parts.border);
    }
  }
  if (shape.text && shape.id !== editingTextId) {
    state.alpha(1);
    paintShapeText(state, shape);
  }
}

export function drawShape(ctx: CanvasRenderingContext2D, shape: ShapeItem, options: DrawShapeOptions = {}): void {
  paintOn(ctx, options.state, (state) => paintShape(state, shape, options.editingTextId));
}
