// Callouts on a canvas: a numbered dashed circle, or a priority / status glyph (status on a
// badge), with an optional label to the right, turned about the centre of the box.
import {
  CALLOUT_FALLBACK_COLOR,
  CALLOUT_LABEL_FONT,
  CALLOUT_NUMBER_FONT,
  CALLOUT_PADDING,
  GLYPH_SIZE,
  calloutLabelOffset,
  findCalloutVariant,
  measureCalloutItem,
  modeOf,
  resolveCalloutColor,
} from '../geometry/callout';
import type { ShapeItem } from '../model';
import type { PaintState } from './paintState';
import { theme } from '../../theme/tokens';

const DEFAULT_LABEL_COLOR = theme.color.ink;
const STATUS_RADIUS = 4;
const NUMBER_RADIUS = 12;
const NUMBER_CENTRE_X = 18;

type Ctx = CanvasRenderingContext2D;

/** Draws a variant's glyph of `size` centred on (cx, cy); unknown variants draw the bulb. */
export function drawCalloutGlyph(
  ctx: Ctx,
  cx: number,
  cy: number,
  size: number,
  variant: string,
  colour = '#fff',
): void {
  const r = size / 20;
  const d = (u: number, v: number): [number, number] => [cx + (u - 10) * r, cy + (v - 10) * r];
  const lw = Math.max(1.2, 1.6 * r);
  ctx.save();
  ctx.strokeStyle = colour;
  ctx.fillStyle = colour;
  ctx.lineWidth = lw;
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.setLineDash([]);
  const circle = (radius: number) => {
    ctx.beginPath();
    ctx.arc(cx, cy, radius, 0, Math.PI * 2);
    ctx.stroke();
  };
  const poly = (points: [number, number][], fill = false) => {
    ctx.beginPath();
    points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
    if (fill) {
      ctx.closePath();
      ctx.fill();
    } else ctx.stroke();
  };
  if (['major', 'minor', 'low', 'approved'].includes(variant)) circle(8 * r);
  switch (variant) {
    case 'critical':
      poly(
        [
          [cx, cy - 8.5 * r],
          [cx - 9.5 * r, cy + 7.5 * r],
          [cx + 9.5 * r, cy + 7.5 * r],
        ],
        true,
      );
      ctx.fillStyle = '#FFFFFF';
      ctx.fillRect(cx - 1.3 * r, cy - 3.5 * r, 2.6 * r, 5 * r);
      ctx.beginPath();
      ctx.arc(cx, cy + 3.5 * r, 1.4 * r, 0, Math.PI * 2);
      ctx.fill();
      break;
    case 'major':
      poly([d(10, 14), d(10, 7)]);
      poly([d(7, 9.5), d(10, 6.5), d(13, 9.5)], true);
      break;
    case 'minor':
      poly([d(10, 6), d(10, 13)]);
      poly([d(7, 10.5), d(10, 13.5), d(13, 10.5)], true);
      break;
    case 'low':
      poly([d(7, 10.5), d(9, 12.5), d(13.5, 7.5)]);
      break;
    case 'approved':
      poly([d(6.5, 10.5), d(8.5, 12.5), d(13.5, 7.5)]);
      break;
    case 'needs-review':
      circle(7.5 * r);
      ctx.lineWidth = Math.max(1.4, 1.1 * lw);
      poly([
        [cx, cy],
        [cx, cy - 3.8 * r],
      ]);
      poly([
        [cx, cy],
        [cx + 3 * r, cy + 1.4 * r],
      ]);
      break;
    case 'bug':
      poly([
        [cx - 5 * r, cy - 5 * r],
        [cx + 5 * r, cy + 5 * r],
      ]);
      poly([
        [cx + 5 * r, cy - 5 * r],
        [cx - 5 * r, cy + 5 * r],
      ]);
      break;
    case 'priority':
      poly([
        [cx - 6.5 * r, cy + 8.5 * r],
        [cx - 6.5 * r, cy - 8.5 * r],
        [cx + 6.5 * r, cy - 1.5 * r],
        [cx - 6.5 * r, cy + 3.5 * r],
      ]);
      break;
    default: {
      ctx.beginPath();
      ctx.moveTo(...d(10, 3));
      ctx.bezierCurveTo(...d(7.2, 3), ...d(5, 5), ...d(5, 7.5));
      ctx.bezierCurveTo(...d(5, 9), ...d(5.8, 10.2), ...d(6.5, 11.2));
      ctx.bezierCurveTo(...d(7.2, 12.2), ...d(7, 13), ...d(7, 13.5));
      ctx.lineTo(...d(13, 13.5));
      ctx.bezierCurveTo(...d(13, 13), ...d(12.8, 12.2), ...d(13.5, 11.2));
      ctx.bezierCurveTo(...d(14.2, 10.2), ...d(15, 9), ...d(15, 7.5));
      ctx.bezierCurveTo(...d(15, 5), ...d(12.8, 3), ...d(10, 3));
      ctx.closePath();
      ctx.stroke();
      poly([d(7.5, 14.5), d(12.5, 14.5)]);
      poly([d(8.5, 16.5), d(11.5, 16.5)]);
    }
  }
  ctx.restore();
}

export function drawCallout(ctx: Ctx, callout: ShapeItem, editingId?: string | null): void {
  const mode = modeOf(callout.calloutMode);
  const c = resolveCalloutColor(mode, callout.calloutVariant, callout.calloutColor) || CALLOUT_FALLBACK_COLOR;
  const m = measureCalloutItem(callout);
  const W = callout.width > 0 ? callout.width : m.width;
  const H = callout.height > 0 ? callout.height : m.height;
  const s = Math.min(W / m.baseWidth, H / m.baseHeight);
  const label = callout.text && callout.id !== editingId ? callout.text : '';
  ctx.save();
  ctx.translate(callout.x, callout.y);
  ctx.setLineDash([]);
  if (mode === 'status') {
    ctx.fillStyle = c;
    ctx.beginPath();
    ctx.roundRect(0, 0, W, H, STATUS_RADIUS * s);
    ctx.fill();
  }
  ctx.scale(s, s);
  const dy = (H / s - m.baseHeight) / 2;
  const cy = dy + m.baseHeight / 2;
  ctx.textAlign = 'left';
  ctx.textBaseline = 'middle';
  if (mode === 'number') {
    ctx.strokeStyle = c;
    ctx.lineWidth = 1.5;
    ctx.setLineDash([3.5, 2.5]);
    ctx.beginPath();
    ctx.arc(NUMBER_CENTRE_X, cy, NUMBER_RADIUS, 0, Math.PI * 2);
    ctx.stroke();
    ctx.setLineDash([]);
    ctx.fillStyle = c;
    ctx.font = CALLOUT_NUMBER_FONT;
    ctx.textAlign = 'center';
    ctx.fillText(String(callout.calloutNumber ?? 1), NUMBER_CENTRE_X, cy + 0.5);
    if (label) {
      ctx.textAlign = 'left';
      ctx.fillStyle = callout.textColor || DEFAULT_LABEL_COLOR;
      ctx.font = CALLOUT_LABEL_FONT;
      ctx.fillText(label, calloutLabelOffset(mode), cy);
    }
  } else {
    const variant = findCalloutVariant(mode, callout.calloutVariant)?.id ?? 'suggestion';
    const glyphColour = mode === 'status' ? '#FFFFFF' : c;
    drawCalloutGlyph(ctx, CALLOUT_PADDING + GLYPH_SIZE / 2, cy, GLYPH_SIZE, variant, glyphColour);
    if (label) {
      ctx.fillStyle = mode === 'status' ? '#FFFFFF' : callout.textColor || c;
      ctx.font = CALLOUT_LABEL_FONT;
      ctx.fillText(label, calloutLabelOffset(mode), cy);
    }
  }
  ctx.restore();
}

export function paintCallout(state: PaintState, callout: ShapeItem, editingTextId: string | null | undefined): void {
  state.rotateAbout(callout.x + callout.width / 2, callout.y + callout.height / 2, callout.rotation);
  state.alpha(1);
  const ctx = state.ctx;
  ctx.save();
  try {
    drawCallout(ctx, callout, editingTextId);
  } finally {
    ctx.restore();
  }
}
