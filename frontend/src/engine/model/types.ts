// Item records. Field names are also the project-file format and the payload of the windows'
// item exchange, so they keep their names and meanings. Records are plain data and are never
// changed in place: a change makes a new record with the same id.

/** "#" and six hexadecimal digits. */
export type Colour = string;

export type LineStyle = 'solid' | 'dashed' | 'dotted';

export interface GradientStop {
  readonly color: Colour;
  /** 0-100, percent along the gradient line. */
  readonly position: number;
}

export interface Gradient {
  /** Degrees. */
  readonly angle: number;
  readonly stops: readonly GradientStop[];
}

export type FillType = 'solid' | 'gradient' | 'transparent';

export interface Fill {
  readonly type: FillType;
  /** A colour, or "transparent" for a fill that paints nothing. */
  readonly color: Colour;
  /** Present for type "gradient". */
  readonly gradient?: Gradient;
}

export interface Border {
  /** Pixels; 0 = no border. */
  readonly width: number;
  readonly type: LineStyle;
  /** Corner radius in pixels. */
  readonly roundness: number;
  readonly fill: Fill;
}

export interface StrokePoint {
  readonly x: number;
  readonly y: number;
  /** 0-1; pointer input records 0.5. */
  readonly pressure: number;
  /** Milliseconds since the epoch when recorded. */
  readonly timestamp: number;
}

/** Offset, scale and rotation that the editor's scene-graph renderer may set on path-like items. */
export interface TransformFields {
  readonly x?: number;
  readonly y?: number;
  readonly scaleX?: number;
  readonly scaleY?: number;
  readonly rotation?: number;
}

export interface ItemBase {
  readonly id: string;
  readonly type: string;
  readonly zIndex: number;
}

export const SHAPE_TYPES = [
  'rectangle',
  'rounded-rectangle',
  'circle',
  'triangle',
  'polygon',
  'diamond',
  'sticky-note',
  'callout',
] as const;
export type ShapeType = (typeof SHAPE_TYPES)[number];

export type CalloutMode = 'number' | 'priority' | 'status';
export type TextAlign = 'left' | 'center' | 'right';

export interface ShapeItem extends ItemBase {
  /** One of the shape tags; any tag not used by another kind is taken as a shape too. */
  readonly type: ShapeType | (string & {});
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly rotation: number;
  readonly fill: Fill;
  /** 0-100, for fill and border together. */
  readonly opacity: number;
  readonly border: Border;
  readonly text?: string;
  readonly textColor?: Colour;
  readonly textFontFamily?: string;
  readonly textFontSize?: number;
  readonly textBold?: boolean;
  readonly textItalic?: boolean;
  readonly textUnderline?: boolean;
  readonly textStrikethrough?: boolean;
  readonly textAlign?: TextAlign;
  readonly textBackgroundColor?: Colour;
  readonly calloutMode?: CalloutMode;
  readonly calloutVariant?: string;
  readonly calloutColor?: Colour;
  readonly calloutNumber?: number;
}

export interface PenStroke extends ItemBase, TransformFields {
  readonly type: 'pen';
  readonly points: readonly StrokePoint[];
  readonly color: Colour;
  readonly width: number;
  readonly opacity: number;
  /** 0-100; 0 draws a straight polyline. */
  readonly smoothing: number;
  /** Degrees about the centre of the box of the points. */
  readonly rotation: number;
  /** Set only by the editor's renderer: erases what lies below instead of painting. */
  readonly isEraser?: boolean;
}

export interface HighlighterStroke extends ItemBase, TransformFields {
  readonly type: 'highlighter';
  readonly points: readonly StrokePoint[];
  readonly color: Colour;
  readonly width: number;
  readonly opacity: number;
  readonly tipStyle: 'round';
}

export type LineCap = 'none' | 'arrow' | 'filled' | 'dot' | 'square';

export interface LineStroke extends ItemBase, TransformFields {
  readonly type: 'line';
  readonly startX: number;
  readonly startY: number;
  readonly endX: number;
  readonly endY: number;
  readonly style: LineStyle;
  readonly width: number;
  readonly color: Colour;
  readonly gradient?: Gradient;
  readonly opacity: number;
  readonly startCap?: LineCap;
  readonly endCap?: LineCap;
}

export type ArrowHeadType = 'none' | 'thin' | 'standard' | 'notched' | 'block' | 'triangle';
export type PortSide = 'n' | 's' | 'e' | 'w';

export interface ArrowStroke extends ItemBase, TransformFields {
  readonly type: 'arrow';
  readonly startX: number;
  readonly startY: number;
  readonly endX: number;
  readonly endY: number;
  readonly style: LineStyle;
  readonly headType: ArrowHeadType;
  readonly width: number;
  readonly color: Colour;
  readonly gradient?: Gradient;
  readonly opacity: number;
  readonly doubleEnded?: boolean;
  readonly routeType?: 'elbow';
  readonly sourceShapeId?: string;
  readonly targetShapeId?: string;
  readonly sourcePort?: PortSide;
  readonly targetPort?: PortSide;
}

export interface TextItem extends ItemBase {
  readonly type: 'text';
  /** May hold line breaks. */
  readonly text: string;
  readonly x: number;
  readonly y: number;
  readonly fontFamily: string;
  readonly fontSize: number;
  readonly color: Colour;
  readonly gradient?: Gradient;
  readonly opacity: number;
  readonly rotation: number;
  readonly bold?: boolean;
  readonly italic?: boolean;
  readonly underline?: boolean;
  readonly strikethrough?: boolean;
  readonly textAlign?: TextAlign;
  readonly backgroundColor?: Colour;
  readonly width?: number;
  readonly height?: number;
}

interface ImageFields {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly rotation: number;
  readonly opacity: number;
  readonly dataUrl: string;
  readonly sourceWidth?: number;
  readonly sourceHeight?: number;
}

export interface WhiteboardImage extends ItemBase, ImageFields {
  readonly type: 'image';
}

export interface ScreenshotImage extends ItemBase, ImageFields {
  readonly type: 'screenshot-image';
}

export type EffectType = 'blur' | 'pixelate' | 'redact';
export type RedactPattern = 'solid' | 'lines' | 'dots';

export interface EffectRegion extends ItemBase, TransformFields {
  readonly type: 'effect';
  readonly effectType: EffectType;
  readonly points: readonly StrokePoint[];
  readonly strokeWidth: number;
  readonly opacity: number;
  readonly blurRadius: number;
  readonly pixelSize: number;
  readonly redactColor: Colour;
  readonly redactPattern?: RedactPattern;
}

export type Drawable =
  | ShapeItem
  | PenStroke
  | HighlighterStroke
  | LineStroke
  | ArrowStroke
  | TextItem
  | WhiteboardImage
  | ScreenshotImage
  | EffectRegion;

export type SpotlightShape = 'rectangle' | 'circle' | 'triangle' | 'hexagon';

/** Not an item: no type, no zIndex, never saved. */
export interface Spotlight {
  readonly id: string;
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
  readonly shape: SpotlightShape;
  /** 0-100. */
  readonly dimOpacity: number;
}

export interface Rect {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

/** Not an item, never saved. */
export interface ZoomInset {
  readonly id: string;
  readonly sourceRect: Rect;
  readonly displayRect: Rect;
  /** The rendered inset; not serialisable. */
  readonly bitmap: CanvasImageSource | null;
}

/** The item lists of a store, in drawing-order concatenation order. */
export interface ItemLists {
  shapes: readonly ShapeItem[];
  penStrokes: readonly PenStroke[];
  highlighterStrokes: readonly HighlighterStroke[];
  lineStrokes: readonly LineStroke[];
  arrowStrokes: readonly ArrowStroke[];
  textItems: readonly TextItem[];
  whiteboardImages: readonly WhiteboardImage[];
  /** Editor store only. */
  screenshotImages?: readonly ScreenshotImage[];
  effectRegions: readonly EffectRegion[];
}

export type ItemListKey = keyof ItemLists;

/** The keys given, which must name every list: one left out shows as `missing` in the error. */
function everyList<const K extends readonly ItemListKey[]>(
  keys: K &
    ([Exclude<ItemListKey, K[number]>] extends [never] ? unknown : { missing: Exclude<ItemListKey, K[number]> }),
): K {
  return keys;
}

/**
 * The lists in drawing-order concatenation order: the one runtime list of list names at this
 * layer. The kind table checks that its kinds name exactly these lists, in this order.
 */
export const ITEM_LIST_KEYS = everyList([
  'shapes',
  'penStrokes',
  'highlighterStrokes',
  'lineStrokes',
  'arrowStrokes',
  'textItems',
  'whiteboardImages',
  'screenshotImages',
  'effectRegions',
]);

/** Every list, empty. */
export const emptyItemLists = (): Record<ItemListKey, never[]> =>
  // Built by a loop over every key, which the compiler cannot follow.
  Object.fromEntries(ITEM_LIST_KEYS.map((key) => [key, []])) as Record<ItemListKey, never[]>;
