import type { Box } from './rect';
import type { TextItem } from '../model';
import { getMeasureContext, textMeasureVersion } from './measure';

/** Line height as a share of the font size. */
export const TEXT_LINE_HEIGHT = 1.2;
/** The first baseline sits this share of a line height below the box top. */
const ASCENT_SHARE = 0.8;
/** Width of a character when nothing can measure text, as a share of the font size. */
const ESTIMATED_CHAR_WIDTH = 0.6;

export function textItemFont(item: TextItem): string {
  return [item.italic ? 'italic' : '', item.bold ? 'bold' : '', `${item.fontSize}px`, item.fontFamily]
    .join(' ')
    .trim()
    .replace(/\s+/g, ' ');
}

export interface TextLayout {
  /** The measuring round it was made in; fonts that load later call for measuring again. */
  version: number;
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
  const version = textMeasureVersion();
  const cached = layouts.get(item);
  if (cached && cached.version === version) return cached;
  const font = textItemFont(item);
  const lineHeight = TEXT_LINE_HEIGHT * item.fontSize;
  const texts = splitLines(item.text ?? '');
  const measurer = getMeasureContext();
  // Without a canvas to measure with (tests, workers), widths are estimated from the length.
  if (measurer) measurer.font = font;
  const lines = texts.map((text) => ({
    text,
    width: measurer ? measurer.measureText(text).width : text.length * item.fontSize * ESTIMATED_CHAR_WIDTH,
  }));
  const width = Math.max(0, ...lines.map((l) => l.width));
  const top = measurer ? item.y - ASCENT_SHARE * lineHeight : item.y - item.fontSize;
  const layout: TextLayout = {
    version,
    font,
    lines,
    lineHeight,
    box: { x: item.x, y: top, width, height: lines.length * lineHeight },
  };
  layouts.set(item, layout);
  return layout;
}

export function getTextItemBounds(item: TextItem): Box {
  return layoutTextItem(item).box;
}
