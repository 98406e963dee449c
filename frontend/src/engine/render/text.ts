import type { TextItem } from '../model';
import { layoutTextItem } from '../geometry/textLayout';
import { alphaOf, boxGradient, rgbaText } from './color';
import { paintOn, type PaintState } from './paintState';
import { SOLID } from './strokeStyle';

const BAND_PAD_X = 0.15;
const BAND_PAD_Y = 0.1;
const UNDERLINE_DROP = 2;
const DECORATION_WIDTH_DIVISOR = 16;
const STRIKE_RAISE = 0.3;

/** Gradients of text records, made once; a gradient is not tied to the context that made it. */
const gradients = new WeakMap<TextItem, CanvasGradient>();

export function paintTextItem(state: PaintState, item: TextItem): void {
  if (!item.text || item.text.trim() === '') return;
  const ctx = state.ctx;
  const { font, lines, lineHeight, box } = layoutTextItem(item);
  const alpha = alphaOf(item.opacity);
  state.rotateAbout(box.x + box.width / 2, box.y + box.height / 2, item.rotation);
  state.alpha(1);
  state.textBaseline('alphabetic');
  state.textAlign('left');
  state.font(font);
  if (item.backgroundColor) {
    state.fill(rgbaText(item.backgroundColor, alpha));
    ctx.fillRect(
      box.x - BAND_PAD_X * item.fontSize,
      box.y - BAND_PAD_Y * item.fontSize,
      box.width + 2 * BAND_PAD_X * item.fontSize,
      box.height + 2 * BAND_PAD_Y * item.fontSize,
    );
  }
  let paint: string | CanvasGradient;
  if (item.gradient) {
    // A gradient keeps its own colours; the item's opacity still applies, as for plain colour.
    let gradient = gradients.get(item);
    if (!gradient) {
      gradient = boxGradient(ctx, item.gradient, box);
      gradients.set(item, gradient);
    }
    paint = gradient;
    state.alpha(alpha);
  } else {
    paint = rgbaText(item.color, alpha);
  }
  state.fill(paint);
  const decorated = item.underline || item.strikethrough;
  if (decorated) {
    state.stroke(paint);
    state.lineWidth(Math.max(1, item.fontSize / DECORATION_WIDTH_DIVISOR));
    state.lineCap('butt');
    state.dash(SOLID);
  }
  for (let i = 0; i < lines.length; i++) {
    const line = lines[i];
    const baseline = item.y + i * lineHeight;
    if (line.text !== '') ctx.fillText(line.text, item.x, baseline);
    if (decorated) {
      ctx.beginPath();
      if (item.underline) {
        ctx.moveTo(item.x, baseline + UNDERLINE_DROP);
        ctx.lineTo(item.x + line.width, baseline + UNDERLINE_DROP);
      }
      if (item.strikethrough) {
        ctx.moveTo(item.x, baseline - STRIKE_RAISE * item.fontSize);
        ctx.lineTo(item.x + line.width, baseline - STRIKE_RAISE * item.fontSize);
      }
      ctx.stroke();
    }
  }
}

export function drawTextItem(ctx: CanvasRenderingContext2D, item: TextItem, state?: PaintState): void {
  paintOn(ctx, state, (s) => paintTextItem(s, item));
}
