import type { Box } from '../geometry/rect';
import type { TextItem } from '../model';
import { alphaOf, boxGradient, hexToRgba } from './color';
import { getMeasureContext } from './measure';
import { rotateAbout } from './shape';

/** Line height as a share of the font size. */
export const TEXT_LINE_HEIGHT = 1.2;
/** The first baseline sits this share of a line height below the box top. */
const ASCENT_SHARE = 0.8;
/** Width of a character when nothing can measure text, as a share of the font size. */
const ESTIMATED_CHAR_WIDTH = 0.6;
const BAND_PAD_X = 0.15;
const BAND_PAD_Y = 0.1;
const UNDERLINE_DROP = 2;
const DECORATION_WIDTH_DIVISOR = 16;
const STRIKE_RAISE = 0.3;

export function textItemFont(item: TextItem): string {
  return [item.italic ? 'italic' : '', item.bold ? 'bold' : '', `${item.fontSize}px`, item.fontFamily]
    .join(' ')
    .trim()
    .replace(/\s+/g, ' ');
}

export interface TextLayout {
  font: string;
  /** Each line with its measured width; baselines lie one line height apart from (x, y). */
  lines: { text: string; width: number }[];
  lineHeight: number;
  box: Box;
}

const layouts = new WeakMap<TextItem, TextLayout>();

export const splitLines = (text: string): string[] => text.split(/\r?\n/);

/** Lays out every line of a text item; the box holds all of them. */
export function layoutTextItem(item: TextItem): TextLayout {
  const cached = layouts.get(item);
  if (cached) return cached;
  const font = textItemFont(item);
  const lineHeight = TEXT_LINE_HEIGHT * item.fontSize;
  const texts = splitLines(item.text ?? '');
  const measurer = getMeasureContext();
  let layout: TextLayout;
  if (measurer) {
    measurer.font = font;
    const lines = texts.map((text) => ({ text, width: measurer.measureText(text).width }));
    const width = Math.max(0, ...lines.map((l) => l.width));
    layout = {
      font,
      lines,
      lineHeight,
      box: { x: item.x, y: item.y - ASCENT_SHARE * lineHeight, width, height: lines.length * lineHeight },
    };
  } else {
    const lines = texts.map((text) => ({ text, width: text.length * item.fontSize * ESTIMATED_CHAR_WIDTH }));
    const width = Math.max(0, ...lines.map((l) => l.width));
    layout = {
      font,
      lines,
      lineHeight,
      box: { x: item.x, y: item.y - item.fontSize, width, height: lines.length * lineHeight },
    };
  }
  layouts.set(item, layout);
  return layout;
}

export function getTextItemBounds(item: TextItem): Box {
  return layoutTextItem(item).box;
}

export function drawTextItem(ctx: CanvasRenderingContext2D, item: TextItem): void {
  if (!item.text || item.text.trim() === '') return;
  const { font, lines, lineHeight, box } = layoutTextItem(item);
  const alpha = alphaOf(item.opacity);
  ctx.save();
  rotateAbout(ctx, box.x + box.width / 2, box.y + box.height / 2, item.rotation);
  ctx.textBaseline = 'alphabetic';
  ctx.textAlign = 'left';
  ctx.font = font;
  if (item.backgroundColor) {
    ctx.fillStyle = hexToRgba(item.backgroundColor, alpha);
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
    paint = boxGradient(ctx, item.gradient, box);
    ctx.globalAlpha *= alpha;
  } else {
    paint = hexToRgba(item.color, alpha);
  }
  ctx.fillStyle = paint;
  ctx.strokeStyle = paint;
  ctx.lineWidth = Math.max(1, item.fontSize / DECORATION_WIDTH_DIVISOR);
  ctx.setLineDash([]);
  lines.forEach((line, i) => {
    const baseline = item.y + i * lineHeight;
    if (line.text !== '') ctx.fillText(line.text, item.x, baseline);
    if (item.underline || item.strikethrough) {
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
  });
  ctx.restore();
}
