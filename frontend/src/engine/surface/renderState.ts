// The record a drawing surface hands the render engine, and which of its fields redraw the scene
// rather than only the interaction layer.
import type { Drawable } from '../model';
import type { RenderState, ViewTransform } from '../renderer';
import type { ItemStoreState } from '../store';
import type { SurfacePreviews } from './types';

export interface SceneInput {
  state: ItemStoreState;
  drawables: readonly Drawable[];
  size: { width: number; height: number };
  /** Size on screen in CSS pixels; the canvas size when left out. */
  display?: { width: number; height: number };
  viewTransform: ViewTransform | null;
  /** The image under the annotations, which effect regions sample. */
  screenshot?: CanvasImageSource | null;
  /** Spotlights and magnifier insets, on the surfaces that have them. */
  overlays?: boolean;
  tool: string;
  effectTool: boolean;
  previews: SurfacePreviews;
  editingTextId: string | null;
  editingShapeTextId: string | null;
  isPanning: boolean;
  imageCache: Map<string, HTMLImageElement>;
}

const find = <T extends { id: string }>(list: readonly T[], id: string | null) =>
  id ? (list.find((i) => i.id === id) ?? null) : null;

export function buildRenderState(i: SceneInput): RenderState {
  const s = i.state;
  return {
    width: i.size.width,
    height: i.size.height,
    displayWidth: (i.display ?? i.size).width,
    displayHeight: (i.display ?? i.size).height,
    viewTransform: i.viewTransform,
    allDrawables: i.drawables,
    screenshotImg: i.screenshot ?? null,
    ...(i.overlays ? { spotlights: s.spotlights, zooms: s.zooms } : {}),
    imageCache: i.imageCache,
    selectedShapeId: s.selectedShapeId,
    selectedPenStrokeId: s.selectedPenStrokeId,
    selectedHighlighterStrokeId: s.selectedHighlighterStrokeId,
    selectedLineStrokeId: s.selectedLineStrokeId,
    selectedArrowStrokeId: s.selectedArrowStrokeId,
    selectedTextItemId: s.selectedTextItemId,
    selectedWhiteboardImageId: s.selectedWhiteboardImageId,
    selectedEffectRegionId: s.selectedEffectRegionId,
    selectedIds: s.selectedIds,
    selectedShape: find(s.shapes, s.selectedShapeId),
    selectedPenStroke: find(s.penStrokes, s.selectedPenStrokeId),
    selectedHighlighterStroke: find(s.highlighterStrokes, s.selectedHighlighterStrokeId),
    selectedLineStroke: find(s.lineStrokes, s.selectedLineStrokeId),
    selectedArrowStroke: find(s.arrowStrokes, s.selectedArrowStrokeId),
    selectedTextItem: find(s.textItems, s.selectedTextItemId),
    selectedImage:
      find(s.whiteboardImages, s.selectedWhiteboardImageId) ?? find(s.screenshotImages, s.selectedScreenshotImageId),
    ...i.previews,
    defaults: s.defaults,
    penDefaults: s.penDefaults,
    highlighterDefaults: s.highlighterDefaults,
    lineDefaults: s.lineDefaults,
    arrowDefaults: s.arrowDefaults,
    effectDefaults: s.effectDefaults,
    selectedTool: i.tool,
    isEffectToolActive: i.effectTool,
    editingTextId: i.editingTextId,
    editingShapeTextId: i.editingShapeTextId,
    shapes: s.shapes,
    penStrokes: s.penStrokes,
    whiteboardImages: s.whiteboardImages,
    effectRegions: s.effectRegions,
    isPanning: i.isPanning,
    hideRotationIcons: s.isRotating,
  };
}

/** The fields whose change redraws the scene; anything else touches only the interaction layer. */
export function sceneKey(r: RenderState): readonly unknown[] {
  const v = r.viewTransform;
  return [
    r.allDrawables,
    v?.effectiveScale,
    v?.offsetX,
    v?.offsetY,
    r.width,
    r.height,
    r.displayWidth,
    r.displayHeight,
    r.screenshotImg,
    r.zooms,
    r.editingTextId,
    r.editingShapeTextId,
    r.defaults,
    r.penDefaults,
    r.highlighterDefaults,
    r.lineDefaults,
    r.arrowDefaults,
    r.effectDefaults,
    r.selectedTool,
    r.isEffectToolActive,
    r.isPanning,
    r.hideRotationIcons,
  ];
}

export const sameKey = (a: readonly unknown[] | null, b: readonly unknown[]): boolean =>
  !!a && a.length === b.length && a.every((x, k) => Object.is(x, b[k]));
