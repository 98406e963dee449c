import type { HighlighterStroke } from '../model';
import { highlighterBounds } from '../geometry/bounds';
import { rgbaText, alphaOf } from './color';
import { paintOn, type PaintState } from './paintState';
import { traceSmoothPath } from './pen';
import { SOLID } from './strokeStyle';

/** Highlighter strokes curve with a fixed tension, whatever their smoothing. */
const HIGHLIGHTER_TENSION = 0.25;
const SELECTION_PAD_PX = 8;
const SELECTION_RADIUS_PX = 4;
const SELECTION_COLOR = '#10B981';

const paths = new WeakMap<HighlighterStroke, Path2D>();

function pathOf(stroke: HighlighterStroke): Path2D {
  let path = paths.get(stroke);
  if (!path) {
    path = new Path2D();
    traceSmoothPath(path, stroke.points, HIGHLIGHTER_TENSION);
    paths.set(stroke, path);
  }
  return path;
}

/**
 * Multiplies its colour into what lies below, so overlapping strokes darken and text under
 * the stroke stays readable. Round tips whatever `tipStyle` says.
 */
export function paintHighlighterStroke(state: PaintState, stroke: HighlighterStroke): void {
  const points = stroke.points ?? [];
  if (points.length === 0) return;
  const ctx = state.ctx;
  state.settle();
  ctx.save();
  try {
    ctx.globalCompositeOperation = 'multiply';
    const colour = rgbaText(stroke.color, alphaOf(stroke.opacity));
    if (points.length === 1) {
      ctx.fillStyle = colour;
      ctx.beginPath();
      ctx.arc(points[0].x, points[0].y, stroke.width / 2, 0, Math.PI * 2);
      ctx.fill();
      return;
    }
    ctx.strokeStyle = colour;
    ctx.lineWidth = stroke.width;
    ctx.lineCap = 'round';
    ctx.lineJoin = 'round';
    ctx.setLineDash(SOLID);
    ctx.stroke(pathOf(stroke));
  } finally {
    ctx.restore();
  }
}

export function drawHighlighterStroke(
  ctx: CanvasRenderingContext2D,
  stroke: HighlighterStroke,
  state?: PaintState,
): void {
  paintOn(ctx, state, (s) => paintHighlighterStroke(s, stroke));
}

/** The dashed frame of a selected highlighter stroke; `s` is screen pixels per item unit. */
export function drawHighlighterSelection(ctx: CanvasRenderingContext2D, stroke: HighlighterStroke, s: number): void {
  const box = highlighterBounds(stroke);
  if (!box) return;
  const pad = SELECTION_PAD_PX / s;
  ctx.save();
  ctx.strokeStyle = SELECTION_COLOR;
  ctx.lineWidth = 2 / s;
  ctx.setLineDash([6 / s, 4 / s]);
  ctx.beginPath();
  ctx.roundRect(box.x - pad, box.y - pad, box.width + 2 * pad, box.height + 2 * pad, SELECTION_RADIUS_PX / s);
  ctx.stroke();
  ctx.restore();
}
