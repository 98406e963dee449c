// Item records. Field names are also the project-file format and the payload of the windows'
// item exchange, so they keep their names and meanings. Records are plain data and are never
// changed in place: a change makes a new record with the same id.

/** "#" and six hexadecimal digits. */
export type Colour = string;

export type LineStyle = 'solid' | 'dashed' | 'dotted';

export interface GradientStop {
  color: Colour;
  /** 0-100, percent along the gradient line. */
  position: number;
}

export interface Gradient {
  /** Degrees. */
  angle: number;
  stops: GradientStop[];
}

export type FillType = 'solid' | 'gradient' | 'transparent';

export interface Fill {
  type: FillType;
  /** A colour, or "transparent" for a fill that paints nothing. */
  color: Colour;
  /** Present for type "gradient". */
  gradient?: Gradient;
}

export interface Border {
  /** Pixels; 0 = no border. */
  width: number;
  type: LineStyle;
  /** Corner radius in pixels. */
  roundness: number;
  fill: Fill;
}

export interface StrokePoint {
  x: number;
  y: number;
  /** 0-1; pointer input records 0.5. */
  pressure: number;
  /** Milliseconds since the epoch when recorded. */
  timestamp: number;
}

/** Offset, scale and rotation that the editor's scene-graph renderer may set on path-like items. */
export interface TransformFields {
  x?: number;
  y?: number;
  scaleX?: number;
  scaleY?: number;
  rotation?: number;
}

export interface ItemBase {
  id: string;
  type: string;
  zIndex: number;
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
  type: ShapeType | (string & {});
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  fill: Fill;
  /** 0-100, for fill and border together. */
  opacity: number;
  border: Border;
  text?: string;
  textColor?: Colour;
  textFontFamily?: string;
  textFontSize?: number;
  textBold?: boolean;
  textItalic?: boolean;
  textUnderline?: boolean;
  textStrikethrough?: boolean;
  textAlign?: TextAlign;
  textBackgroundColor?: Colour;
  calloutMode?: CalloutMode;
  calloutVariant?: string;
  calloutColor?: Colour;
  calloutNumber?: number;
}

export interface PenStroke extends ItemBase, TransformFields {
  type: 'pen';
  points: StrokePoint[];
  color: Colour;
  width: number;
  opacity: number;
  /** 0-100; 0 draws a straight polyline. */
  smoothing: number;
  /** Degrees about the centre of the box of the points. */
  rotation: number;
  /** Set only by the editor's renderer: erases what lies below instead of painting. */
  isEraser?: boolean;
}

export interface HighlighterStroke extends ItemBase, TransformFields {
  type: 'highlighter';
  points: StrokePoint[];
  color: Colour;
  width: number;
  opacity: number;
  tipStyle: 'round';
}

export type LineCap = 'none' | 'arrow' | 'filled' | 'dot' | 'square';

export interface LineStroke extends ItemBase, TransformFields {
  type: 'line';
  startX: number;
  startY: number;
  endX: number;
  endY: number;
  style: LineStyle;
  width: number;
  color: Colour;
  gradient?: Gradient;
  opacity: number;
  startCap?: LineCap;
  endCap?: LineCap;
}

export type ArrowHeadType = 'none' | 'thin' | 'standard' | 'notched' | 'block' | 'triangle';
export type PortSide = 'n' | 's' | 'e' | 'w';

export interface ArrowStroke extends ItemBase, TransformFields {
  type: 'arrow';
  startX: number;
  startY: number;
  endX: number;
  endY: number;
  style: LineStyle;
  headType: ArrowHeadType;
  width: number;
  color: Colour;
  gradient?: Gradient;
  opacity: number;
  doubleEnded?: boolean;
  routeType?: 'elbow';
  sourceShapeId?: string;
  targetShapeId?: string;
  sourcePort?: PortSide;
  targetPort?: PortSide;
}

export interface TextItem extends ItemBase {
  type: 'text';
  /** May hold line breaks. */
  text: string;
  x: number;
  y: number;
  fontFamily: string;
  fontSize: number;
  color: Colour;
  gradient?: Gradient;
  opacity: number;
  rotation: number;
  bold?: boolean;
  italic?: boolean;
  underline?: boolean;
  strikethrough?: boolean;
  textAlign?: TextAlign;
  backgroundColor?: Colour;
  width?: number;
  height?: number;
}

interface ImageFields {
  x: number;
  y: number;
  width: number;
  height: number;
  rotation: number;
  opacity: number;
  dataUrl: string;
  sourceWidth?: number;
  sourceHeight?: number;
}

export interface WhiteboardImage extends ItemBase, ImageFields {
  type: 'image';
}

export interface ScreenshotImage extends ItemBase, ImageFields {
  type: 'screenshot-image';
}

export type EffectType = 'blur' | 'pixelate' | 'redact';
export type RedactPattern = 'solid' | 'lines' | 'dots';

export interface EffectRegion extends ItemBase, TransformFields {
  type: 'effect';
  effectType: EffectType;
  points: StrokePoint[];
  strokeWidth: number;
  opacity: number;
  blurRadius: number;
  pixelSize: number;
  redactColor: Colour;
  redactPattern?: RedactPattern;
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
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
  shape: SpotlightShape;
  /** 0-100. */
  dimOpacity: number;
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Not an item, never saved. */
export interface ZoomInset {
  id: string;
  sourceRect: Rect;
  displayRect: Rect;
  /** The rendered inset; not serialisable. */
  bitmap: CanvasImageSource | null;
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

export const ITEM_LIST_KEYS: readonly ItemListKey[] = [
  'shapes',
  'penStrokes',
  'highlighterStrokes',
  'lineStrokes',
  'arrowStrokes',
  'textItems',
  'whiteboardImages',
  'screenshotImages',
  'effectRegions',
];
