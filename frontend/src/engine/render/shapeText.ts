import { shapeGeometry } from '../geometry/shapes';
import type { Box } from '../geometry/rect';
import type { ShapeItem } from '../model';
import { getMeasureContext, textMeasureVersion } from '../geometry/measure';
import { PaintState } from './paintState';
import { SOLID } from './strokeStyle';
import {
  layoutShapeText,
  shapeTextStyle,
  SHAPE_TEXT_PADDING,
  type LaidOutLine,
  type MeasureText,
  type ShapeTextStyle,
} from '../geometry/shapeTextLayout';

const BAND_TOP_SHARE = 0.05;
const BAND_HEIGHT_SHARE = 0.9;
const UNDERLINE_DROP_SHARE = 0.4;
const DECORATION_WIDTH_DIVISOR = 18;
/** A wrapped line with what drawing it needs: its width and the box its ink can reach. */
interface PlacedLine extends LaidOutLine {
  width: number;
  left: number;
  /** Box of the line's ink, band and decorations, in the shape's unrotated frame. */
  reach: Box | null;
}

interface ShapeTextLayout {
  version: number;
  style: ShapeTextStyle;
  lines: PlacedLine[];
  maxWidth: number;
  /** The inner area, as a path to clip to. */
  area: Path2D;
  /** Box of everything the text paints, null when it paints nothing. */
  reach: Box | null;
  /** Whether lines are underlined or struck through. */
  decorated: boolean;
  /** Whether the clip can be left out at the view scale it was last decided for. */
  unclippedAt: number;
  unclipped: boolean;
}

const layouts = new WeakMap<ShapeItem, ShapeTextLayout>();

function unionBox(a: Box | null, b: Box): Box {
  if (!a) return b;
  const x = Math.min(a.x, b.x);
  const y = Math.min(a.y, b.y);
  return {
    x,
    y,
    width: Math.max(a.x + a.width, b.x + b.width) - x,
    height: Math.max(a.y + a.height, b.y + b.height) - y,
  };
}

/**
 * Wraps and measures a shape's text once per record (and again after fonts load), with the
 * context's own measurements, as drawing does.
 */
function shapeTextLayout(state: PaintState, shape: ShapeItem): ShapeTextLayout {
  const version = textMeasureVersion();
  const cached = layouts.get(shape);
  if (cached && cached.version === version) return cached;
  const ctx = state.ctx;
  const style = shapeTextStyle(shape);
  state.font(style.font);
  state.textBaseline('middle');
  const measure: MeasureText = (t) => ctx.measureText(t).width;
  const L = style.lineHeight;
  const s = style.fontSize;
  const decoration = Math.max(1, s / DECORATION_WIDTH_DIVISOR);
  let reach: Box | null = null;
  const lines: PlacedLine[] = [];
  for (const line of layoutShapeText(shape, measure, style)) {
    if (line.text === '') {
      lines.push({ ...line, width: 0, left: line.anchorX, reach: null });
      continue;
    }
    state.textAlign(line.align);
    const metrics = ctx.measureText(line.text);
    const m = metrics.width;
    const left =
      line.align === 'left' ? line.anchorX : line.align === 'right' ? line.anchorX - m : line.anchorX - m / 2;
    const inkLeft = line.anchorX - (metrics.actualBoundingBoxLeft || 0);
    const inkRight = line.anchorX + (metrics.actualBoundingBoxRight || m);
    const inkTop = line.y - (metrics.actualBoundingBoxAscent || s);
    const inkBottom = line.y + (metrics.actualBoundingBoxDescent || s);
    let box: Box = {
      x: Math.min(inkLeft, left),
      y: inkTop,
      width: Math.max(inkRight, left + m) - Math.min(inkLeft, left),
      height: inkBottom - inkTop,
    };
    if (shape.textBackgroundColor)
      box = unionBox(box, { x: left, y: line.y - L / 2 + BAND_TOP_SHARE * L, width: m, height: BAND_HEIGHT_SHARE * L });
    if (shape.textUnderline)
      box = unionBox(box, {
        x: left,
        y: line.y + UNDERLINE_DROP_SHARE * s - decoration / 2,
        width: m,
        height: decoration,
      });
    if (shape.textStrikethrough)
      box = unionBox(box, { x: left, y: line.y - decoration / 2, width: m, height: decoration });
    reach = unionBox(reach, box);
    lines.push({ ...line, width: m, left, reach: box });
  }
  const area = new Path2D();
  traceTextArea(area, shape);
  const layout: ShapeTextLayout = {
    version,
    style,
    lines,
    maxWidth: Math.max(1, shape.width - 2 * SHAPE_TEXT_PADDING),
    area,
    reach,
    decorated: Boolean(shape.textUnderline || shape.textStrikethrough),
    unclippedAt: NaN,
    unclipped: false,
  };
  layouts.set(shape, layout);
  return layout;
}

function traceTextArea(sink: Path2D, shape: ShapeItem): void {
  const box: Box = shape;
  const p = SHAPE_TEXT_PADDING;
  const geometry = shapeGeometry(shape.type);
  if (geometry) geometry.traceTextArea(sink, box, shape.border?.roundness ?? 0, p);
  else sink.rect(box.x + p, box.y + p, box.width - 2 * p, box.height - 2 * p);
}

/**
 * Clipping is slow, and a clip changes no pixel of glyphs and bands that keep this many screen
 * pixels away from its edge (antialiasing of both reaches less than one pixel). Underlines and
 * strike-through lines are always clipped: a clip, even far away, moves their edge pixels a little.
 */
const CLIP_FREE_MARGIN_PX = 3;

/** The smaller of the two scale factors of a transform: screen pixels per item unit at least. */
function leastScale(m: DOMMatrix): number {
  // Singular values of the 2 x 2 part.
  const p = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
  const det = Math.abs(m.a * m.d - m.b * m.c);
  const q = Math.sqrt(Math.max(0, p * p - 4 * det * det));
  return Math.sqrt(Math.max(0, (p - q) / 2));
}

type AreaTester = Pick<CanvasRenderingContext2D, 'isPointInPath'>;

/**
 * Whether everything the text paints lies well inside the inner area (a convex region, so its
 * corners decide), so that drawing it unclipped gives the same pixels.
 */
function fitsUnclipped(state: PaintState, layout: ShapeTextLayout): boolean {
  const scale = leastScale(state.baseTransform());
  if (layout.unclippedAt === scale) return layout.unclipped;
  let fits = false;
  const tester = getMeasureContext() as Partial<AreaTester> | null;
  const reach = layout.reach;
  if (reach && scale > 0 && !layout.decorated && tester && typeof tester.isPointInPath === 'function') {
    const margin = CLIP_FREE_MARGIN_PX / scale;
    const left = reach.x - margin;
    const top = reach.y - margin;
    const right = reach.x + reach.width + margin;
    const bottom = reach.y + reach.height + margin;
    const inside = (x: number, y: number) => (tester as AreaTester).isPointInPath(layout.area, x, y);
    fits = inside(left, top) && inside(right, top) && inside(right, bottom) && inside(left, bottom);
  }
  layout.unclippedAt = scale;
  layout.unclipped = fits;
  return fits;
}

/** Draws a shape's own text, clipped to its inner area, in the (rotated) frame the shape set. */
export function paintShapeText(state: PaintState, shape: ShapeItem): void {
  if (!shape.text) return;
  const ctx = state.ctx;
  const layout = shapeTextLayout(state, shape);
  if (!layout.reach) return;
  const clip = !fitsUnclipped(state, layout);
  if (clip) {
    state.save();
    ctx.clip(layout.area);
  }
  const { style, maxWidth } = layout;
  const L = style.lineHeight;
  const s = style.fontSize;
  state.font(style.font);
  state.textBaseline('middle');
  for (const line of layout.lines) {
    if (line.text === '') continue;
    const { left, width: m } = line;
    if (shape.textBackgroundColor) {
      state.fill(shape.textBackgroundColor);
      ctx.fillRect(left, line.y - L / 2 + BAND_TOP_SHARE * L, m, BAND_HEIGHT_SHARE * L);
    }
    state.fill(style.color);
    state.textAlign(line.align);
    ctx.fillText(line.text, line.anchorX, line.y, maxWidth);
    if (shape.textUnderline || shape.textStrikethrough) {
      state.stroke(style.color);
      state.lineWidth(Math.max(1, s / DECORATION_WIDTH_DIVISOR));
      state.lineCap('butt');
      state.dash(SOLID);
      ctx.beginPath();
      if (shape.textUnderline) {
        ctx.moveTo(left, line.y + UNDERLINE_DROP_SHARE * s);
        ctx.lineTo(left + m, line.y + UNDERLINE_DROP_SHARE * s);
      }
      if (shape.textStrikethrough) {
        ctx.moveTo(left, line.y);
        ctx.lineTo(left + m, line.y);
      }
      ctx.stroke();
    }
  }
  if (clip) state.restore();
}

/** Draws a shape's own text in the caller's (rotated) frame, leaving the context as it was. */
export function drawShapeText(ctx: CanvasRenderingContext2D, shape: ShapeItem): void {
  PaintState.run(ctx, (state) => paintShapeText(state, shape));
}
