// What a drawing surface's controller is given by its host, and what it shows back.
import type { Surface } from '../hit/surface';
import type { WindowSignal } from '../../core/events';
import type {
  ArrowStroke,
  Drawable,
  EffectRegion,
  EffectType,
  ShapeItem,
  Spotlight,
  StrokePoint,
  ZoomInset,
} from '../model';
import type { Point } from '../geometry/vec';
import type { ItemStore } from '../store/createItemStore';
import type { ToolActions } from '../tools/ToolContext';
import type { ToolState } from '../tools/toolState';
import type { DragOverride, HoverRecord, MarqueeState, RenderState, ViewTransform } from '../renderer/types';
import type { StrokeCapture } from '../strokes';
import type { ConnectorPress } from '../connectors/gestures';
import type { PortOnShape } from '../connectors/portHit';
import type { DragAction } from './itemDrag';
import type { Axis } from './gestureMath';
import type { SpotlightGesture } from './spotlight';
import type { CaptureZoomRegion, MagnifierGesture, SceneCanvas } from './magnifier';

export interface SurfaceTools {
  get(): ToolState;
  actions: ToolActions;
}

/** The part of the render engine the surface drives directly; tests run without one. */
export interface SurfaceEngine {
  setDragOverride(map: DragOverride | null): void;
  setMarquee(marquee: MarqueeState | null): void;
  setPenPreviewPoints(points: readonly StrokePoint[] | null): void;
  setHighlighterPreviewPoints(points: readonly StrokePoint[] | null): void;
  setHover(partial: Partial<HoverRecord>): void;
}

export interface SurfaceOptions {
  store: ItemStore;
  tools: SurfaceTools;
  surface: Surface;
  /** The camera, or null when one canvas unit is one display pixel scaled by `displayScale`. */
  camera(): ViewTransform | null;
  /** Canvas size in canvas units. */
  size(): { width: number; height: number };
  /**
   * Where the canvas element's top-left corner lies in the window; panels opened at a point on
   * the canvas (the quick-shape popup) are placed in window pixels. The window's corner by default.
   */
  clientOrigin?(): Point;
  /** Screen pixels per canvas unit without a camera. */
  displayScale?(): number;
  clipToImageBounds?: boolean;
  engine?: SurfaceEngine;
  now?(): number;
  /** Info lines for the front-end log. */
  log?(line: string): void;
  /** Whether the page runs inside the application shell (the clipboard image paste goes there). */
  inShell?(): boolean;
  /** Raises a window event that carries no detail. */
  raise?(name: WindowSignal): void;
  /**
   * Captures the screen under a rectangle for magnifier insets; without it insets sample the
   * scene canvas.
   */
  captureZoomRegion?: CaptureZoomRegion;
  /** The scene canvas, which magnifier insets sample when no screen capture is given. */
  sceneCanvas?(): SceneCanvas | null;
  /** Runs a task before the next display frame; the animation frame by default. */
  requestFrame?(task: () => void): void;
}

export interface Modifiers {
  shift?: boolean;
  ctrl?: boolean;
  meta?: boolean;
  alt?: boolean;
}

export interface QuickShapePopupOpen {
  x: number;
  y: number;
  displayX: number;
  displayY: number;
  arrowId: string;
}

export type TextEditing =
  { kind: 'text'; id: string; buffer: string; justCreated: boolean } | { kind: 'shape'; id: string; buffer: string };

export type Gesture =
  | { kind: 'idle' }
  | { kind: 'marquee'; start: Point; current: Point }
  | { kind: 'erase' }
  | SpotlightGesture
  | MagnifierGesture
  | { kind: 'effect'; tool: EffectType; points: StrokePoint[]; axis: Axis | null }
  | { kind: 'stroke'; capture: StrokeCapture }
  | { kind: 'segment'; tool: 'line' | 'arrow'; start: Point; end: Point }
  | { kind: 'box'; start: Point; corner: Point }
  | { kind: 'connector'; press: ConnectorPress; end: Point; snap: PortOnShape | null }
  | {
      kind: 'drag';
      item: Drawable;
      action: DragAction;
      press: Point;
      shapes: readonly ShapeItem[];
      arrows: readonly ArrowStroke[];
      regions: readonly EffectRegion[];
      override: Drawable[] | null;
    }
  | {
      kind: 'group';
      press: Point;
      /** The pointer at the last move. */
      last: Point;
      members: Drawable[];
      linked: EffectRegion[];
      /** Selected spotlights and insets as at the press; they move only on release. */
      spotlights: Spotlight[];
      zooms: ZoomInset[];
      override: Drawable[] | null;
    };

/** Tool previews in the shape the render engine takes them. */
export type SurfacePreviews = Pick<
  RenderState,
  | 'drawing'
  | 'lineDrawing'
  | 'arrowDrawing'
  | 'effectDrawing'
  | 'connectorDrawing'
  | 'penDrawing'
  | 'highlighterDrawing'
>;
