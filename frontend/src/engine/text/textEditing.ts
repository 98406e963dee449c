// The arithmetic of editing text in place: editor boxes, resizing and turning text items, commits.
import { measureCallout } from '../geometry/callout';
import type { HandleKey } from '../hit/handles';
import type { ShapeItem, TextDefaults, TextItem } from '../model';

export const TEXT_RESIZE_MIN = 12;
export const TEXT_RESIZE_MAX = 72;
const LINE_HEIGHT = 1.2;

/** A shape's text size when none is set: a quarter of its shorter side, within 14..48. */
export const defaultShapeTextSize = (shape: Pick<ShapeItem, 'width' | 'height'>): number =>
  Math.max(14, Math.min(48, Math.min(shape.width, shape.height) * 0.25));

export interface ScreenBox {
  left: number;
  top: number;
  width: number;
  height: number;
}

/**
 * The field laid over a text item: its top-left at the baseline start raised by the on-screen
 * font size F, wide enough for the longest line (10F while empty), a line of 1.2F per line.
 */
export function textItemEditorBox(
  text: string,
  fontSize: number,
  s: number,
  baselineOnScreen: { x: number; y: number },
): ScreenBox & { fontPx: number } {
  const F = fontSize * s;
  const lines = text.split('\n');
  const n = Math.max(1, ...lines.map((l) => l.length));
  const width = text === '' ? 10 * F : Math.max(0.6 * n * F, 5 * F);
  const height = Math.max(lines.length * LINE_HEIGHT * F, LINE_HEIGHT * F);
  return { left: baselineOnScreen.x, top: baselineOnScreen.y - F, width, height, fontPx: F };
}

/** The text field inside a shape of on-screen size w x h, relative to the shape's top-left. */
export function shapeTextEditorBox(type: string, w: number, h: number): ScreenBox {
  if (type === 'triangle') {
    const width = 0.55 * 0.85 * w;
    return { left: (w - width) / 2, top: 0.35 * h, width, height: 0.55 * h };
  }
  const share = type === 'polygon' ? 0.75 : type === 'circle' ? 0.7 : 0.92;
  return { left: ((1 - share) * w) / 2, top: ((1 - share) * h) / 2, width: share * w, height: share * h };
}

/** Padding above the shape text field's content so the estimated rows sit in the middle. */
export function shapeTextTopPadding(buffer: string, boxWidth: number, boxHeight: number, fontPx: number): number {
  const perLine = Math.max(1, Math.floor(boxWidth / (0.55 * fontPx)));
  const rows = Math.max(
    1,
    buffer.split('\n').reduce((sum, line) => sum + Math.max(1, Math.ceil(line.length / perLine)), 0),
  );
  return Math.max(0, (boxHeight - rows * 1.3 * fontPx) / 2);
}

const RESIZE_RULES: Record<HandleKey, (dx: number, dy: number) => number> = {
  se: (dx, dy) => (dx + dy) * 0.2,
  ne: (dx, dy) => (dx - dy) * 0.2,
  sw: (dx, dy) => (-dx + dy) * 0.2,
  nw: (dx, dy) => (-dx - dy) * 0.2,
  e: (dx) => dx * 0.5,
  w: (dx) => -dx * 0.5,
  s: (_, dy) => dy * 0.5,
  n: (_, dy) => -dy * 0.5,
};

/** The font size after dragging a box handle by (dx, dy) item units. */
export function resizedTextSize(handle: HandleKey, dx: number, dy: number, sizeAtPress: number): number {
  return Math.max(TEXT_RESIZE_MIN, Math.min(TEXT_RESIZE_MAX, Math.round(sizeAtPress + RESIZE_RULES[handle](dx, dy))));
}

/** The rotation after turning the pointer about the centre, in [0, 360). */
export function turnedRotation(
  rotationAtPress: number,
  centre: { x: number; y: number },
  press: { x: number; y: number },
  now: { x: number; y: number },
): number {
  const angle = (p: { x: number; y: number }) => (Math.atan2(p.y - centre.y, p.x - centre.x) * 180) / Math.PI;
  const r = rotationAtPress + angle(now) - angle(press);
  return ((r % 360) + 360) % 360;
}

/** A text item moved on a bounded canvas keeps its baseline start inside it. */
export function clampTextMove(
  x: number,
  y: number,
  canvas: { width: number; height: number } | null,
): { x: number; y: number } {
  if (!canvas) return { x, y };
  return { x: Math.max(0, Math.min(canvas.width - 50, x)), y: Math.max(0, Math.min(canvas.height - 20, y)) };
}

export type TextCommit = { kind: 'absorbed' } | { kind: 'update'; text: string } | { kind: 'delete' };

/**
 * What committing a text item's edit does. The first commit request after the item was created
 * is absorbed while nothing was typed (the click that made it must not end it at once); an
 * edit that leaves only blanks deletes the item; otherwise the text is kept as typed.
 */
export function commitTextItemEdit(buffer: string, justCreated: boolean, leaveTool: boolean): TextCommit {
  if (justCreated && !leaveTool) return { kind: 'absorbed' };
  return buffer.trim() === '' ? { kind: 'delete' } : { kind: 'update', text: buffer };
}

/** The shape patch of a shape text commit: trimmed text with its defaults filled, or no text. */
export function commitShapeTextEdit(shape: ShapeItem, buffer: string): Partial<ShapeItem> {
  const text = buffer.trim();
  if (text === '') return { text: undefined };
  const patch: { -readonly [K in keyof ShapeItem]?: ShapeItem[K] } = {
    text,
    textColor: shape.textColor ?? '#000000',
    textFontFamily: shape.textFontFamily ?? 'Inter',
    textFontSize: shape.textFontSize ?? defaultShapeTextSize(shape),
  };
  if (shape.type === 'callout') {
    const size = measureCallout(shape.calloutMode, text, patch.textFontSize);
    patch.width = size.width;
    patch.height = size.height;
  }
  return patch;
}

/** Text item fields the toolbar edits, and the shape fields they map to. */
export const SHAPE_TEXT_FIELDS = {
  fontFamily: 'textFontFamily',
  fontSize: 'textFontSize',
  color: 'textColor',
  backgroundColor: 'textBackgroundColor',
  bold: 'textBold',
  italic: 'textItalic',
  underline: 'textUnderline',
  strikethrough: 'textStrikethrough',
  textAlign: 'textAlign',
} as const satisfies Partial<Record<keyof TextItem | 'textAlign', keyof ShapeItem>>;

export type TextStylePatch = Partial<
  Pick<
    TextItem,
    'fontFamily' | 'fontSize' | 'color' | 'backgroundColor' | 'bold' | 'italic' | 'underline' | 'strikethrough'
  >
> & {
  textAlign?: 'left' | 'center' | 'right';
};

export function shapeTextPatch(patch: TextStylePatch): Partial<ShapeItem> {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(patch)) {
    const field = SHAPE_TEXT_FIELDS[key as keyof typeof SHAPE_TEXT_FIELDS];
    if (field) out[field] = value;
  }
  return out as Partial<ShapeItem>;
}

export const TOOLBAR_FONTS: readonly { family: string; label: string }[] = [
  { family: 'Inter', label: 'Inter' },
  { family: 'Arial', label: 'Arial' },
  { family: 'Verdana', label: 'Verdana' },
  { family: 'Times New Roman', label: 'Times New Roman' },
  { family: 'Georgia', label: 'Georgia' },
  { family: 'Courier New', label: 'Courier New' },
  { family: 'Comic Sans MS', label: 'Comic Sans' },
];

/** The toolbar's minus and plus: steps of 2 within 8..120. */
export const stepTextSize = (size: number, direction: -1 | 1): number =>
  Math.max(8, Math.min(120, size + 2 * direction));

/** The whiteboard toolbar's size field: digits only, 1..200, else nothing. */
export function parseToolbarSize(text: string): number | null {
  if (!/^\d+$/.test(text.trim())) return null;
  const n = Number(text.trim());
  return n >= 1 && n <= 200 ? n : null;
}

/** A new, empty text item at the press point, in the current text defaults. */
export function createTextItemValues(p: { x: number; y: number }, d: TextDefaults): Omit<TextItem, 'id' | 'zIndex'> {
  return {
    type: 'text',
    text: '',
    x: p.x,
    y: p.y,
    fontFamily: d.fontFamily,
    fontSize: d.fontSize,
    color: d.color,
    opacity: d.opacity,
    rotation: d.rotation,
    ...(d.gradient ? { gradient: d.gradient } : {}),
  };
}
