// What a drawing surface hands the render engine each time something changes.
import type {
  ArrowDefaults,
  ArrowStroke,
  Drawable,
  EffectDefaults,
  EffectRegion,
  HighlighterDefaults,
  HighlighterStroke,
  LineDefaults,
  LineStroke,
  PenDefaults,
  PenStroke,
  PortSide,
  ShapeItem,
  ScreenshotImage,
  ShapeStyle,
  Spotlight,
  StrokePoint,
  TextItem,
  WhiteboardImage,
  ZoomInset,
} from '../model';

/** The camera: screen = item x effectiveScale + offset. */
export interface ViewTransform {
  effectiveScale: number;
  offsetX: number;
  offsetY: number;
}

export interface BoxDrawing {
  isDrawing: boolean;
  startX: number;
  startY: number;
  currentX: number;
  currentY: number;
}

export interface PointsDrawing {
  isDrawing: boolean;
  currentPoints: readonly StrokePoint[];
}

export interface SegmentDrawing {
  isDrawing: boolean;
  startX: number;
  startY: number;
  endX: number;
  endY: number;
}

export interface ConnectorDrawing extends SegmentDrawing {
  sourceShapeId: string | null;
  sourcePort: PortSide | null;
  snapTarget: { shapeId: string; port: PortSide; x: number; y: number } | null;
}

export interface RenderState {
  width: number;
  height: number;
  displayWidth: number;
  displayHeight: number;
  viewTransform?: ViewTransform | null;
  allDrawables: readonly Drawable[];
  screenshotImg?: CanvasImageSource | null;
  spotlights?: readonly Spotlight[];
  zooms?: readonly ZoomInset[];
  /** Image item id to its image element; owned by the surface, filled by the engine. */
  imageCache?: Map<string, HTMLImageElement>;

  selectedShapeId?: string | null;
  selectedPenStrokeId?: string | null;
  selectedHighlighterStrokeId?: string | null;
  selectedLineStrokeId?: string | null;
  selectedArrowStrokeId?: string | null;
  selectedTextItemId?: string | null;
  selectedWhiteboardImageId?: string | null;
  selectedEffectRegionId?: string | null;
  selectedIds?: ReadonlySet<string>;
  selectedShape?: ShapeItem | null;
  selectedPenStroke?: PenStroke | null;
  selectedHighlighterStroke?: HighlighterStroke | null;
  selectedLineStroke?: LineStroke | null;
  selectedArrowStroke?: ArrowStroke | null;
  selectedTextItem?: TextItem | null;
  selectedImage?: WhiteboardImage | ScreenshotImage | null;

  drawing?: BoxDrawing | null;
  penDrawing?: PointsDrawing | null;
  highlighterDrawing?: PointsDrawing | null;
  lineDrawing?: SegmentDrawing | null;
  arrowDrawing?: SegmentDrawing | null;
  effectDrawing?: PointsDrawing | null;
  connectorDrawing?: ConnectorDrawing | null;

  defaults?: ShapeStyle;
  penDefaults?: PenDefaults;
  highlighterDefaults?: HighlighterDefaults;
  lineDefaults?: LineDefaults;
  arrowDefaults?: ArrowDefaults;
  effectDefaults?: EffectDefaults;
  selectedTool?: string;
  isEffectToolActive?: boolean;

  editingTextId?: string | null;
  editingShapeTextId?: string | null;

  shapes?: readonly ShapeItem[];
  penStrokes?: readonly PenStroke[];
  whiteboardImages?: readonly WhiteboardImage[];
  effectRegions?: readonly EffectRegion[];
  /**
   * The camera is moving (a pan or a zoom gesture): the last full scene is shown moved and
   * scaled instead of drawn again, until the surface hands a state without it.
   */
  isPanning?: boolean;
  hideRotationIcons?: boolean;
}

export interface HoverRecord {
  shapeId: string | null;
  penStrokeId: string | null;
  textId: string | null;
  portShapeId: string | null;
  portDirection: PortSide | null;
}

export const NO_HOVER: HoverRecord = {
  shapeId: null,
  penStrokeId: null,
  textId: null,
  portShapeId: null,
  portDirection: null,
};

export interface MarqueeState {
  isSelecting: boolean;
  startX: number;
  startY: number;
  currentX: number;
  currentY: number;
}

export type DragOverride = ReadonlyMap<string, Drawable>;
