// What the item option bars do to a shape, arrow or line, apart from how the bars look.
import type { ArrowStroke, Border, Fill, LineStroke, ShapeItem } from '../model';
import type { ItemStore } from '../store/createItemStore';

/** Kinds that must be drawn in a square box. */
const SQUARE_KINDS = new Set(['circle', 'polygon', 'triangle']);
/** Boxes closer to square than this are left as they are. */
const SQUARE_TOLERANCE = 0.5;

/** The fields a change of kind writes: a square of the shorter side about the old centre where the kind needs it. */
export function shapeTypePatch(
  shape: Pick<ShapeItem, 'x' | 'y' | 'width' | 'height'>,
  type: string,
): Partial<ShapeItem> {
  if (!SQUARE_KINDS.has(type) || Math.abs(shape.width - shape.height) <= SQUARE_TOLERANCE) return { type };
  const side = Math.min(shape.width, shape.height);
  return {
    type,
    x: shape.x + shape.width / 2 - side / 2,
    y: shape.y + shape.height / 2 - side / 2,
    width: side,
    height: side,
  };
}

/**
 * Changes a shape's kind and the default kind. The shape's connectors are re-routed inside the
 * same undo step, so undo and redo always bring the shape back with its connectors where they fit.
 */
export function changeShapeType(store: ItemStore, id: string, type: string): void {
  const shape = store.getState().shapes.find((s) => s.id === id);
  if (!shape) return;
  store.updateShape(id, shapeTypePatch(shape, type), 'skip');
  store.updateDefaults({ type });
  store.updateConnectedArrows(id);
  store.saveSnapshot();
}

/** Start and end exchanged with their shapes and ports: the head moves to the other end. */
export function swappedArrowSides(a: ArrowStroke): Partial<ArrowStroke> {
  return {
    startX: a.endX,
    startY: a.endY,
    endX: a.startX,
    endY: a.startY,
    sourceShapeId: a.targetShapeId,
    sourcePort: a.targetPort,
    targetShapeId: a.sourceShapeId,
    targetPort: a.sourcePort,
  };
}

/** The line's two ends exchanged; its caps stay, so each now sits at the other end. */
export function swappedLineEnds(line: LineStroke): Partial<LineStroke> {
  return { startX: line.endX, startY: line.endY, endX: line.startX, endY: line.startY };
}

export function flippedLineCaps(line: LineStroke): Partial<LineStroke> {
  return { startCap: line.endCap ?? 'none', endCap: line.startCap ?? 'none' };
}

const hex2 = (n: number) =>
  Math.max(0, Math.min(255, Math.round(n)))
    .toString(16)
    .padStart(2, '0')
    .toUpperCase();

/** A colour and opacity as the colour dialog's text: #RRGGBB, with AA appended below full opacity. */
export function colourText(colour: string, opacity: number): string {
  const base = `#${colour.replace(/^#/, '').slice(0, 6).toUpperCase()}`;
  return opacity >= 100 ? base : base + hex2((opacity / 100) * 255);
}

/** The dialog's text read back; anything but six or eight hex digits is black at full opacity. */
export function parseColourText(text: string): { color: string; opacity: number } {
  const digits = text.replace(/^#/, '');
  if (/^[0-9a-fA-F]{6}$/.test(digits)) return { color: `#${digits.toUpperCase()}`, opacity: 100 };
  if (/^[0-9a-fA-F]{8}$/.test(digits))
    return {
      color: `#${digits.slice(0, 6).toUpperCase()}`,
      opacity: Math.round((parseInt(digits.slice(6), 16) / 255) * 100),
    };
  return { color: '#000000', opacity: 100 };
}

export const BORDER_WIDTH_MAX = 50;
export const stepBorderWidth = (width: number, direction: -1 | 1): number =>
  Math.max(0, Math.min(BORDER_WIDTH_MAX, width + direction));

const transparent = (fill: Fill | undefined) => !fill || fill.type === 'transparent';

/** A shape always keeps a fill or a border: each may be cleared only while the other shows. */
export function canClearFill(shape: Pick<ShapeItem, 'border'>): boolean {
  return !transparent(shape.border?.fill);
}
export function canClearBorder(shape: Pick<ShapeItem, 'fill'>): boolean {
  return !transparent(shape.fill);
}
export const NEEDS_FILL_OR_BORDER = 'Shape needs a fill or a border';

/** A palette choice as a fill: "no colour" paints nothing; a colour replaces any gradient. */
export function paletteFill(colour: string): Fill {
  return colour === 'transparent'
    ? { type: 'transparent', color: 'transparent', gradient: undefined }
    : { type: 'solid', color: colour, gradient: undefined };
}

export interface ShapeOptionValues {
  border: Border;
  fill: Fill;
  opacity: number;
}

/**
 * The values the shape bar shows and edits. The editor's bar also serves shapes from older or
 * partial records, so it stands in a plain default for whatever a record lacks; the whiteboard's
 * store completes its records and reads them as they are.
 */
export function shapeOptionValues(shape: ShapeItem, withFallbacks: boolean): ShapeOptionValues {
  if (!withFallbacks) return { border: shape.border, fill: shape.fill, opacity: shape.opacity };
  const b: Partial<Border> = shape.border ?? {};
  return {
    border: {
      width: b.width ?? 2,
      type: b.type ?? 'solid',
      roundness: b.roundness ?? 0,
      fill: b.fill ?? { type: 'solid', color: '#000000' },
    },
    fill: shape.fill ?? { type: 'transparent', color: 'transparent' },
    opacity: shape.opacity ?? 30,
  };
}

/** Room a shape sub-panel needs besides its height: the gap to the bar and a margin. */
const SUB_PANEL_ROOM = 8 + 8;
export const SHAPE_SUB_PANEL_HEIGHT = { radius: 76, border: 472, fill: 444 } as const;
/** The bar's height as the sub-panels count it when opening below. */
export const ITEM_BAR_HEIGHT = 44;

/** Above the bar where it fits, else below where that fits, else on the side with more room. */
export function subPanelSide(
  panel: keyof typeof SHAPE_SUB_PANEL_HEIGHT,
  barTop: number,
  windowHeight: number,
): 'above' | 'below' {
  const needed = SHAPE_SUB_PANEL_HEIGHT[panel] + SUB_PANEL_ROOM;
  const above = barTop;
  const below = windowHeight - barTop - ITEM_BAR_HEIGHT;
  if (above >= needed) return 'above';
  if (below >= needed) return 'below';
  return below > above ? 'below' : 'above';
}
