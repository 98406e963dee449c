import type { ArrowStroke } from '../model';
import { arrowGeometry, type ArrowGeometry } from './arrowGeometry';
import { arrowHeadShapes, HEAD_DESIGN_WIDTH, headPath } from './arrowHeads';
import { headMatrix, headNeedsMirror, solidArrowOutline } from './arrowOutline';
import { arrowBounds } from './bounds';
import { alphaOf } from './color';
import { applyStrokeStyle, strokePaint } from './line';
import { deviceArea, drawThroughScratch } from './scratch';

/** The scratch area reaches this many stroke widths past the arrow's bounds. */
const SCRATCH_MARGIN_WIDTHS = 2;

interface PreparedArrow {
  geometry: ArrowGeometry;
  shaft: Path2D;
  heads: Path2D[];
  /** The whole solid arrow as one outline, made when first needed. */
  outline?: Path2D;
}

const prepared = new WeakMap<ArrowStroke, PreparedArrow>();

/** Geometry and path objects of an arrow, built once per record. */
function prepare(arrow: ArrowStroke): PreparedArrow {
  let p = prepared.get(arrow);
  if (p) return p;
  const geometry = arrowGeometry(arrow);
  const shaft = new Path2D();
  geometry.shaft.forEach((pt, i) => (i === 0 ? shaft.moveTo(pt.x, pt.y) : shaft.lineTo(pt.x, pt.y)));
  const heads: Path2D[] = [];
  if (arrow.headType && arrow.headType !== 'none' && arrowHeadShapes[arrow.headType]) {
    const shape = arrowHeadShapes[arrow.headType];
    const source = headPath(arrow.headType);
    const scale = arrow.width / HEAD_DESIGN_WIDTH;
    // The head is placed by transforming its path, not the context, so a gradient paint keeps
    // running along the arrow in item space.
    const mirror = headNeedsMirror(arrow.headType);
    for (const head of geometry.heads) {
      const m = headMatrix(shape, head.x, head.y, head.angle, scale, mirror);
      const placed = new Path2D();
      placed.addPath(source, m);
      heads.push(placed);
    }
  }
  p = { geometry, shaft, heads };
  prepared.set(arrow, p);
  return p;
}

/** The round ends a solid arrow gets: at the start unless double-ended, at the end without a head. */
function roundEnds(arrow: ArrowStroke, geometry: ArrowGeometry) {
  const ends = [];
  if (arrow.style !== 'solid' || geometry.route.length < 2) return [];
  if (!arrow.doubleEnded) ends.push(geometry.route[0]);
  if (geometry.metrics.length === 0) ends.push(geometry.route[geometry.route.length - 1]);
  return ends;
}

function paintArrow(ctx: CanvasRenderingContext2D, arrow: ArrowStroke, { geometry, shaft, heads }: PreparedArrow): void {
  if (geometry.route.length < 2) return;
  const paint = strokePaint(ctx, arrow);
  const w = arrow.width;
  ctx.strokeStyle = paint;
  ctx.fillStyle = paint;
  applyStrokeStyle(ctx, arrow.style, w, 'butt');
  ctx.stroke(shaft);
  ctx.setLineDash([]);
  for (const end of roundEnds(arrow, geometry)) {
    ctx.beginPath();
    ctx.arc(end.x, end.y, w / 2, 0, Math.PI * 2);
    ctx.fill();
  }
  for (const head of heads) ctx.fill(head);
}

/**
 * Draws an arrow or connector. Below full opacity shaft and head must not darken where they
 * overlap: a solid arrow is filled as one outline at its opacity, a dashed or dotted one is
 * painted opaque into a scratch area and laid down once at its opacity. Gradient arrows fade
 * the same way.
 */
export function drawArrow(ctx: CanvasRenderingContext2D, arrow: ArrowStroke): void {
  const p = prepare(arrow);
  const alpha = alphaOf(arrow.opacity);
  ctx.save();
  if (alpha >= 1) {
    paintArrow(ctx, arrow, p);
    ctx.restore();
    return;
  }
  const opaque: ArrowStroke = arrow.gradient ? arrow : { ...arrow, opacity: 100 };
  if (arrow.style === 'solid') {
    if (p.geometry.route.length >= 2) {
      p.outline ??= solidArrowOutline(p.geometry.shaft, arrow.width, roundEnds(arrow, p.geometry), p.heads);
      ctx.globalAlpha *= alpha;
      ctx.fillStyle = strokePaint(ctx, opaque);
      ctx.fill(p.outline, 'nonzero');
    }
    ctx.restore();
    return;
  }
  // Dashed and dotted arrows are laid down through a scratch area instead.
  const bounds = arrowBounds(arrow);
  const margin = SCRATCH_MARGIN_WIDTHS * arrow.width;
  const area = bounds && deviceArea(ctx, bounds.x - margin, bounds.y - margin, bounds.width + 2 * margin, bounds.height + 2 * margin);
  if (!area) {
    ctx.restore();
    return;
  }
  const done = drawThroughScratch(ctx, area, alpha, (scratch) => paintArrow(scratch, opaque, p));
  if (!done) {
    // Without a scratch canvas the arrow is drawn straight at its opacity.
    if (arrow.gradient) ctx.globalAlpha *= alpha;
    paintArrow(ctx, arrow, p);
  }
  ctx.restore();
}
