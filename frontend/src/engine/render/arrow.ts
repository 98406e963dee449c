import type { ArrowStroke } from '../model';
import { arrowGeometry, type ArrowGeometry } from '../geometry/arrowGeometry';
import { arrowHeadShapes, HEAD_DESIGN_WIDTH, headPath } from '../geometry/arrowHeads';
import { headMatrix, headNeedsMirror, solidArrowOutline } from './arrowOutline';
import { arrowBounds } from '../geometry/bounds';
import { alphaOf } from './color';
import { applyStrokeStyle, cachedStrokePaint } from './line';
import { PaintState, paintOn } from './paintState';
import { deviceArea, drawThroughScratch } from './scratch';

/** The scratch area reaches this many stroke widths past the arrow's bounds. */
const SCRATCH_MARGIN_WIDTHS = 2;

interface PreparedArrow {
  geometry: ArrowGeometry;
  shaft: Path2D;
  heads: Path2D[];
  /** The round ends of a solid arrow, one disc each. */
  ends: Path2D[];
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
  const ends = roundEnds(arrow, geometry).map((end) => {
    const disc = new Path2D();
    disc.arc(end.x, end.y, arrow.width / 2, 0, Math.PI * 2);
    return disc;
  });
  p = { geometry, shaft, heads, ends };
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

function paintArrowParts(state: PaintState, arrow: ArrowStroke, { geometry, shaft, heads, ends }: PreparedArrow): void {
  if (geometry.route.length < 2) return;
  const ctx = state.ctx;
  const paint = cachedStrokePaint(ctx, arrow);
  state.stroke(paint);
  state.fill(paint);
  applyStrokeStyle(state, arrow.style, arrow.width, 'butt');
  ctx.stroke(shaft);
  for (const end of ends) ctx.fill(end);
  for (const head of heads) ctx.fill(head);
}

/**
 * Draws an arrow or connector. Below full opacity shaft and head must not darken where they
 * overlap: a solid arrow is filled as one outline at its opacity, a dashed or dotted one is
 * painted opaque into a scratch area and laid down once at its opacity. Gradient arrows fade
 * the same way.
 */
export function paintArrow(state: PaintState, arrow: ArrowStroke): void {
  const p = prepare(arrow);
  const alpha = alphaOf(arrow.opacity);
  state.unrotated();
  if (alpha >= 1) {
    state.alpha(1);
    paintArrowParts(state, arrow, p);
    return;
  }
  if (arrow.style === 'solid') {
    if (p.geometry.route.length >= 2) {
      p.outline ??= solidArrowOutline(p.geometry.shaft, arrow.width, roundEnds(arrow, p.geometry), p.heads);
      state.alpha(alpha);
      state.fill(cachedStrokePaint(state.ctx, arrow.gradient ? arrow : opaqueCopy(arrow)));
      state.ctx.fill(p.outline, 'nonzero');
    }
    return;
  }
  // Dashed and dotted arrows are laid down through a scratch area instead.
  const ctx = state.ctx;
  const bounds = arrowBounds(arrow);
  const margin = SCRATCH_MARGIN_WIDTHS * arrow.width;
  const area =
    bounds &&
    deviceArea(ctx, bounds.x - margin, bounds.y - margin, bounds.width + 2 * margin, bounds.height + 2 * margin);
  if (!area) return;
  state.alpha(1);
  const opaque = arrow.gradient ? arrow : opaqueCopy(arrow);
  const done = drawThroughScratch(ctx, area, alpha, (scratch) =>
    PaintState.run(scratch, (s) => paintArrowParts(s, opaque, p)),
  );
  if (!done) {
    // Without a scratch canvas the arrow is drawn straight at its opacity.
    state.alpha(arrow.gradient ? alpha : 1);
    paintArrowParts(state, arrow, p);
  }
}

/** The arrow at full opacity, one copy per record, so its paint is made once too. */
const opaqueCopies = new WeakMap<ArrowStroke, ArrowStroke>();

function opaqueCopy(arrow: ArrowStroke): ArrowStroke {
  let copy = opaqueCopies.get(arrow);
  if (!copy) {
    copy = { ...arrow, opacity: 100 };
    opaqueCopies.set(arrow, copy);
  }
  return copy;
}

export function drawArrow(ctx: CanvasRenderingContext2D, arrow: ArrowStroke, state?: PaintState): void {
  paintOn(ctx, state, (s) => paintArrow(s, arrow));
}
