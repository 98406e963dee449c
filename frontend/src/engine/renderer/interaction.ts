// The interaction pass: spotlights, magnifier insets, hover and selection marks, previews, ports and the marquee.
import { drawShapePorts } from '../render/drawPorts';
import { findSmartTarget } from '../connectors/portHit';
import { getPortOf } from '../connectors/ports';
import { penBounds } from '../geometry/bounds';
import { growBox, type Box } from '../geometry/rect';
import { getDrawableBounds } from '../kinds';
import {
  connectorDefaults,
  createShapeFromDefaults,
  isArrowStroke,
  isEffectRegion,
  isHighlighterStroke,
  isLineStroke,
  isScreenshotImage,
  isPenStroke,
  isShapeItem,
  isTextItem,
  isWhiteboardImage,
  type ArrowStroke,
  type PortSide,
  type ShapeItem,
  type StrokePoint,
} from '../model';
import { drawArrow } from '../render/arrow';
import { drawEffectPreview } from '../render/effects';
import { drawHighlighterSelection, drawHighlighterStroke } from '../render/highlighter';
import { drawLine } from '../render/line';
import { drawPenStroke } from '../render/pen';
import { drawPortHoverGhost } from '../render/portGhost';
import { drawShape } from '../render/shape';
import { drawSpotlightDimming } from '../render/spotlight';
import { drawZoomInsets } from '../render/zoomInset';
import { smoothStrokePoints } from '../strokes/smoothing';
import {
  drawArrowSelection,
  drawDashedBox,
  drawHoverOutline,
  drawImageSelection,
  drawLineSelection,
  drawPenSelection,
  drawShapeSelection,
  drawTextHover,
  drawTextSelection,
} from './decorations';
import type { PortsLayer } from './portsLayer';
import type { DragOverride, HoverRecord, MarqueeState, RenderState } from './types';
import { touches, type Viewport } from './viewport';
import { theme } from '../../theme/tokens';

export interface InteractionInput {
  state: RenderState;
  viewport: Viewport;
  hover: HoverRecord;
  marquee: MarqueeState | null;
  penPreview: readonly StrokePoint[] | null;
  highlighterPreview: readonly StrokePoint[] | null;
  override: DragOverride | null;
  /** Keeps the idle ports of a connector in progress between frames. */
  portsLayer?: PortsLayer;
}

const PREVIEW_SHAPE_MIN = 2;
const PREVIEW_ALPHA = 0.8;
const SHAPE_PREVIEW_ALPHA = 0.7;
const MULTI_COLOUR = '#2897DC';
const EFFECT_SELECTION = theme.color.danger;

const atPoints = (d: { isDrawing: boolean; currentPoints: readonly StrokePoint[] } | null | undefined) =>
  d?.isDrawing && d.currentPoints.length > 0 ? d.currentPoints : null;

function previewArrow(id: string, over: Partial<ArrowStroke>): ArrowStroke {
  return {
    id,
    zIndex: 9999,
    type: 'arrow',
    startX: 0,
    startY: 0,
    endX: 0,
    endY: 0,
    style: connectorDefaults.style,
    headType: connectorDefaults.headType,
    width: connectorDefaults.width,
    color: connectorDefaults.color,
    opacity: connectorDefaults.opacity,
    ...over,
  };
}

/** A box holding the shape at any rotation about its centre. */
function turningBox(shape: ShapeItem) {
  const r = Math.hypot(shape.width, shape.height) / 2;
  return { x: shape.x + shape.width / 2 - r, y: shape.y + shape.height / 2 - r, width: 2 * r, height: 2 * r };
}

/**
 * The shapes whose ports can show in the visible area (null: all). Ports off the screen cost as
 * much as those on it; the area's margin is wider than an indicator's reach beyond its shape.
 */
export function shapesShowingPorts(shapes: readonly ShapeItem[], visible: Box | null): ShapeItem[] {
  return shapes.filter((shape) => shape.type !== 'callout' && (!visible || touches(visible, turningBox(shape))));
}

export function drawInteraction(ctx: CanvasRenderingContext2D, input: InteractionInput): void {
  const { state, viewport, hover, override } = input;
  const s = viewport.s;
  const vt = state.viewTransform;
  const dragging = Boolean(override && override.size > 0);
  const hideIcons = Boolean(state.hideRotationIcons);
  const effectTool = Boolean(state.isEffectToolActive);
  const selectTool = state.selectedTool === 'select';
  const byId = (id: string | null | undefined) => (id ? state.allDrawables.find((d) => d.id === id) : undefined);

  // 1. Spotlights over the visible area.
  if (state.spotlights?.some((sp) => sp.width > 0 && sp.height > 0)) {
    const area = vt
      ? {
          x: -vt.offsetX / vt.effectiveScale,
          y: -vt.offsetY / vt.effectiveScale,
          width: state.displayWidth / vt.effectiveScale,
          height: state.displayHeight / vt.effectiveScale,
        }
      : { x: 0, y: 0, width: state.width, height: state.height };
    drawSpotlightDimming(ctx, state.spotlights, area);
  }
  // Insets lie above the dimming and the watermark layer under this canvas: an enlarged copy is
  // never darkened or stamped.
  if (state.zooms && state.zooms.length > 0) drawZoomInsets(ctx, state.zooms);

  // 2. Hover marks.
  if (!effectTool && !dragging && selectTool) {
    const pen = byId(hover.penStrokeId);
    if (pen && isPenStroke(pen) && pen.id !== state.selectedPenStrokeId && !state.penDrawing?.isDrawing)
      drawHoverOutline(ctx, penBounds(pen), s);
    const text = byId(hover.textId);
    if (text && isTextItem(text) && text.id !== state.selectedTextItemId && !state.editingTextId)
      drawTextHover(ctx, text, s);
  }

  // 3. Selection marks.
  if (!effectTool) {
    if (state.selectedShape && !state.drawing?.isDrawing) drawShapeSelection(ctx, state.selectedShape, s, hideIcons);
    if (state.selectedPenStroke && !state.penDrawing?.isDrawing)
      drawPenSelection(ctx, state.selectedPenStroke, s, hideIcons);
    if (state.selectedHighlighterStroke && !state.highlighterDrawing?.isDrawing)
      drawHighlighterSelection(ctx, state.selectedHighlighterStroke, s);
    if (state.selectedLineStroke && !state.lineDrawing?.isDrawing)
      drawLineSelection(ctx, state.selectedLineStroke, s, hideIcons);
    if (state.selectedArrowStroke && !state.arrowDrawing?.isDrawing)
      drawArrowSelection(ctx, state.selectedArrowStroke, s, hideIcons);
    if (state.selectedIds && state.selectedIds.size > 0) {
      for (const item of state.allDrawables) {
        if (!state.selectedIds.has(item.id)) continue;
        if (isLineStroke(item) && !state.lineDrawing?.isDrawing && item.id !== state.selectedLineStroke?.id)
          drawLineSelection(ctx, item, s);
        if (isArrowStroke(item) && !state.arrowDrawing?.isDrawing && item.id !== state.selectedArrowStroke?.id)
          drawArrowSelection(ctx, item, s, hideIcons);
      }
    }
    if (state.selectedTextItem && !state.editingTextId) drawTextSelection(ctx, state.selectedTextItem, s, hideIcons);
    if (state.selectedImage && selectTool) drawImageSelection(ctx, state.selectedImage, s, hideIcons);
  }

  // 4. The selected effect region.
  const region = byId(state.selectedEffectRegionId);
  if (region && isEffectRegion(region)) {
    const b = getDrawableBounds(region);
    if (b) drawDashedBox(ctx, growBox(b, 4 / s), s, EFFECT_SELECTION);
  }

  // 5. Image hover.
  if (selectTool && !dragging) {
    const image = byId(hover.shapeId);
    if (image && isWhiteboardImage(image) && image.id !== state.selectedWhiteboardImageId)
      drawHoverOutline(ctx, image, s);
  }

  // 6. Previews of what is being drawn.
  const effectPoints = atPoints(state.effectDrawing);
  if (effectPoints && state.effectDefaults)
    drawEffectPreview(ctx, effectPoints, state.effectDefaults.strokeWidth, state.selectedTool ?? '');
  const box = state.drawing;
  if (box?.isDrawing && state.defaults) {
    const w = Math.abs(box.currentX - box.startX);
    const h = Math.abs(box.currentY - box.startY);
    if (w > PREVIEW_SHAPE_MIN && h > PREVIEW_SHAPE_MIN) {
      const values = createShapeFromDefaults(
        state.defaults,
        Math.min(box.startX, box.currentX),
        Math.min(box.startY, box.currentY),
        w,
        h,
      );
      const preview = {
        ...values,
        id: 'preview',
        zIndex: 0,
        rotation: 0,
        opacity: state.defaults.opacity * SHAPE_PREVIEW_ALPHA,
      } as ShapeItem;
      drawShape(ctx, preview, { viewScale: s });
    }
  }
  const penPoints = input.penPreview ?? atPoints(state.penDrawing);
  if (penPoints && penPoints.length > 0 && state.penDefaults) {
    const d = state.penDefaults;
    drawPenStroke(ctx, {
      id: 'pen-preview',
      zIndex: 0,
      type: 'pen',
      points: smoothStrokePoints(penPoints, 2),
      color: d.color,
      width: d.width,
      smoothing: d.smoothing,
      opacity: d.opacity * PREVIEW_ALPHA,
      rotation: 0,
    });
  }
  const hlPoints = input.highlighterPreview ?? atPoints(state.highlighterDrawing);
  if (hlPoints && hlPoints.length > 0 && state.highlighterDefaults) {
    const d = state.highlighterDefaults;
    drawHighlighterStroke(ctx, {
      id: 'highlighter-preview',
      zIndex: 0,
      type: 'highlighter',
      points: smoothStrokePoints(hlPoints, 2),
      color: d.color,
      width: d.width,
      opacity: d.opacity * PREVIEW_ALPHA,
      tipStyle: d.tipStyle,
    });
  }
  const ld = state.lineDrawing;
  if (ld?.isDrawing && state.lineDefaults) {
    const d = state.lineDefaults;
    drawLine(ctx, {
      id: 'line-preview',
      zIndex: 0,
      type: 'line',
      startX: ld.startX,
      startY: ld.startY,
      endX: ld.endX,
      endY: ld.endY,
      style: d.style,
      width: d.width,
      color: d.color,
      opacity: d.opacity * PREVIEW_ALPHA,
      gradient: (d as { gradient?: never }).gradient,
    });
  }
  const ad = state.arrowDrawing;
  if (ad?.isDrawing && state.arrowDefaults) {
    const d = state.arrowDefaults;
    drawArrow(
      ctx,
      previewArrow('arrow-preview', {
        startX: ad.startX,
        startY: ad.startY,
        endX: ad.endX,
        endY: ad.endY,
        style: d.style,
        headType: d.headType,
        width: d.width,
        color: d.color,
        opacity: d.opacity * PREVIEW_ALPHA,
        gradient: (d as { gradient?: never }).gradient,
      }),
    );
  }

  // 7. Port hover.
  const shapes = state.shapes ?? (state.allDrawables.filter(isShapeItem) as ShapeItem[]);
  if (
    vt &&
    hover.portShapeId &&
    hover.portDirection &&
    !dragging &&
    !box?.isDrawing &&
    !state.connectorDrawing?.isDrawing
  ) {
    const shape = shapes.find((sh) => sh.id === hover.portShapeId);
    if (shape) {
      const target = findSmartTarget(shape, hover.portDirection, shapes, 'whiteboard');
      const from = getPortOf(shape, hover.portDirection);
      if (target && from) {
        drawArrow(
          ctx,
          previewArrow('smart-connect-preview', {
            startX: from.x,
            startY: from.y,
            endX: target.port.x,
            endY: target.port.y,
            style: 'dashed',
            color: '#D4D4D4',
            opacity: 100,
            routeType: 'elbow',
            sourcePort: hover.portDirection,
            targetPort: target.port.direction,
          }),
        );
      } else {
        drawPortHoverGhost(ctx, shape, hover.portDirection);
      }
      drawShapePorts(ctx, shape, s, hover.portDirection, false, shape.id === state.selectedShapeId);
    }
  }

  // 8. A connector being drawn.
  const cd = state.connectorDrawing;
  if (!cd?.isDrawing) input.portsLayer?.release();
  if (cd?.isDrawing) {
    const shown = () => shapesShowingPorts(shapes, viewport.visible);
    if (input.portsLayer?.paint(ctx, state, viewport, shapes, shown)) {
      // The idle ports are in place: the source's and the snap target's marked ports go over them.
      const mark = (id: string | null | undefined, side: PortSide | null | undefined, active: boolean) => {
        const shape = id && side ? shapes.find((sh) => sh.id === id) : undefined;
        if (shape && side) drawShapePorts(ctx, shape, s, side, active, true);
      };
      mark(cd.sourceShapeId, cd.sourcePort, true);
      mark(cd.snapTarget?.shapeId, cd.snapTarget?.port, false);
    } else {
      for (const shape of shown()) {
        if (shape.id === cd.sourceShapeId) drawShapePorts(ctx, shape, s, cd.sourcePort, true, false);
        else
          drawShapePorts(ctx, shape, s, cd.snapTarget?.shapeId === shape.id ? cd.snapTarget.port : null, false, false);
      }
    }
    const end = cd.snapTarget ?? { x: cd.endX, y: cd.endY };
    drawArrow(
      ctx,
      previewArrow('connector-preview', {
        startX: cd.startX,
        startY: cd.startY,
        endX: end.x,
        endY: end.y,
        routeType: 'elbow',
        sourcePort: cd.sourcePort ?? undefined,
        targetPort: cd.snapTarget?.port,
      }),
    );
  }

  // 9. Multi-selection outlines.
  if (state.selectedIds && state.selectedIds.size > 0) {
    for (const item of state.allDrawables) {
      if (!state.selectedIds.has(item.id) || isEffectRegion(item) || isHighlighterStroke(item)) continue;
      const b =
        isShapeItem(item) || isWhiteboardImage(item) || isScreenshotImage(item)
          ? { x: item.x, y: item.y, width: item.width, height: item.height }
          : getDrawableBounds(item);
      if (b) drawDashedBox(ctx, b, s, MULTI_COLOUR);
    }
    for (const sp of state.spotlights ?? []) if (state.selectedIds.has(sp.id)) drawDashedBox(ctx, sp, s, MULTI_COLOUR);
  }

  // 10. The marquee.
  const m = input.marquee;
  if (m?.isSelecting) {
    const b = {
      x: Math.min(m.startX, m.currentX),
      y: Math.min(m.startY, m.currentY),
      width: Math.abs(m.currentX - m.startX),
      height: Math.abs(m.currentY - m.startY),
    };
    drawDashedBox(ctx, b, s, '#3B82F6', 'rgba(59, 130, 246, 0.1)');
  }
}
