import type { ShapeItem } from '../model';
import { theme } from '../../theme/tokens';

/** Distance between a shape's outline and its text, in item units. */
export const SHAPE_TEXT_PADDING = 8;
const DEFAULT_TEXT_COLOR = theme.color.ink;
const DEFAULT_FONT_FAMILY = 'Inter, sans-serif';
/** Without a set size the text follows the box: min side x this share, kept within 11-16 px. */
const AUTO_SIZE_SHARE = 0.114;
const AUTO_SIZE_MIN = 11;
const AUTO_SIZE_MAX = 16;
const AUTO_LINE_HEIGHT = 20;
const LINE_HEIGHT_FACTOR = 1.25;
/** A triangle's text block is centred at this share of its height, where the triangle is wide. */
const TRIANGLE_TEXT_CENTRE = 2 / 3;

export type MeasureText = (text: string) => number;

/**
 * Wraps every line of `text` greedily at blanks. `widthFor(n)` gives the room for the n-th line
 * produced. A word wider than the room stays whole on a line of its own; blank lines stay empty.
 */
export function wrapText(text: string, measure: MeasureText, widthFor: (lineIndex: number) => number): string[] {
  const out: string[] = [];
  for (const paragraph of text.split(/\r?\n/)) {
    const words = paragraph.split(' ').filter((w) => w !== '');
    if (words.length === 0) {
      out.push('');
      continue;
    }
    let line = '';
    for (const word of words) {
      const candidate = line === '' ? word : `${line} ${word}`;
      if (line === '' || measure(candidate) <= widthFor(out.length)) {
        line = candidate;
      } else {
        out.push(line);
        line = word;
      }
    }
    out.push(line);
  }
  return out;
}

export interface ShapeTextStyle {
  font: string;
  fontSize: number;
  lineHeight: number;
  color: string;
  align: 'left' | 'center' | 'right';
}

export function shapeTextStyle(shape: ShapeItem): ShapeTextStyle {
  const sized = typeof shape.textFontSize === 'number';
  const fontSize = sized
    ? (shape.textFontSize as number)
    : Math.max(
        AUTO_SIZE_MIN,
        Math.min(AUTO_SIZE_MAX, Math.round(Math.min(shape.width, shape.height) * AUTO_SIZE_SHARE)),
      );
  const weight = shape.textBold ? '700' : '500';
  const family = shape.textFontFamily || DEFAULT_FONT_FAMILY;
  return {
    font: `${shape.textItalic ? 'italic ' : ''}${weight} ${fontSize}px ${family}`,
    fontSize,
    lineHeight: sized ? fontSize * LINE_HEIGHT_FACTOR : AUTO_LINE_HEIGHT,
    color: shape.textColor || DEFAULT_TEXT_COLOR,
    align: shape.textAlign ?? 'center',
  };
}

export interface LaidOutLine {
  text: string;
  /** Where the line is filled, with the style's alignment (triangles always centre). */
  anchorX: number;
  /** The line's middle (text baseline "middle"). */
  y: number;
  align: 'left' | 'center' | 'right';
}

/** Places the wrapped lines of a shape's text in its unrotated frame. */
export function layoutShapeText(
  shape: ShapeItem,
  measure: MeasureText,
  style: ShapeTextStyle = shapeTextStyle(shape),
): LaidOutLine[] {
  const text = shape.text ?? '';
  const { x, y, width: w, height: h } = shape;
  const p = SHAPE_TEXT_PADDING;
  const L = style.lineHeight;
  const cx = x + w / 2;
  if (shape.type === 'triangle') {
    const roomAt = (yLine: number) => Math.max(0, (h > 0 ? (w * (yLine - y)) / h : 0) - 2 * p);
    const lines = wrapText(text, measure, (n) => roomAt(y + p + n * L));
    const top = y + h * TRIANGLE_TEXT_CENTRE - (lines.length * L) / 2 + L / 2;
    return lines.map((t, i) => ({ text: t, anchorX: cx, y: top + i * L, align: 'center' }));
  }
  const room = Math.max(1, w - 2 * p);
  const lines = wrapText(text, measure, () => room);
  const top = y + h / 2 - (lines.length * L) / 2 + L / 2;
  const anchorX = style.align === 'left' ? cx - room / 2 : style.align === 'right' ? cx + room / 2 : cx;
  return lines.map((t, i) => ({ text: t, anchorX, y: top + i * L, align: style.align }));
}
