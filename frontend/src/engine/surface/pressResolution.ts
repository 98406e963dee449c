// What a press on a drawing surface grabs, tried in a fixed order so that the selected item's
// handles win over whatever lies beneath them, and only then the item under the press. The
// tool-specific cases (eraser, effects, spotlights, insets) come before this and the drawing
// tools after it; those are the surface's own.
import { getPortAt } from '../connectors/portHit';
import {
  getImageHandleAt,
  getResizeHandleAt,
  getTextHandleAt,
  hitRotationHandle,
  isFreeArrow,
  type HandleKey,
} from '../hit/handles';
import {
  hitArrow,
  hitEffectRegion,
  hitHighlighterStroke,
  hitLine,
  hitPenStroke,
  hitTestShape,
  hitImage,
  hitTextItem,
  lineEndAt,
} from '../hit/itemHits';
import { END_GRAB_PX, HIT_TOLERANCE_PX, type Surface } from '../hit/surface';
import { getItemAtPoint } from '../kinds';
import type { ArrowStroke, Drawable, PortSide, ShapeItem } from '../model';
import type { SpatialHash } from '../hit/spatialHash';
import type { ItemStoreState } from '../store/state';

export type PressTarget =
  | { kind: 'port'; shape: ShapeItem; direction: PortSide }
  | { kind: 'rotate'; item: Drawable }
  | { kind: 'resize'; item: Drawable; handle: HandleKey }
  | { kind: 'end'; item: Drawable; end: 'start' | 'end' }
  | { kind: 'move'; item: Drawable }
  | { kind: 'group' }
  /** Nothing of the selection was grabbed: the item under the press, to select or toggle. */
  | { kind: 'item'; item: Drawable };

export interface PressContext {
  state: ItemStoreState;
  drawables: readonly Drawable[];
  index: SpatialHash | null;
  /** Screen pixels per item unit. */
  s: number;
  tool: string;
  surface: Surface;
  /** Shift, Ctrl or Meta held: a press toggles membership instead of grabbing the selection. */
  toggling: boolean;
  /** The second press of a double click does not grab line or arrow ends. */
  secondClick: boolean;
  /** Whether ports are offered (the editor without a camera has none). */
  ports: boolean;
}

const byId = <T extends { id: string }>(list: readonly T[], id: string | null): T | null =>
  (id && list.find((item) => item.id === id)) || null;

function insideAnyShape(x: number, y: number, shapes: readonly ShapeItem[], surface: Surface): boolean {
  return shapes.some((shape) => hitTestShape(x, y, shape, surface));
}

function arrowPress(x: number, y: number, arrow: ArrowStroke, c: PressContext): PressTarget | null {
  const end = lineEndAt(x, y, arrow, END_GRAB_PX / c.s);
  if (end) {
    const attachedId = end === 'start' ? arrow.sourceShapeId : arrow.targetShapeId;
    const attached = byId(c.state.shapes, attachedId ?? null);
    if (!attached || !hitTestShape(x, y, attached, c.surface)) return { kind: 'end', item: arrow, end };
  }
  if (hitArrow(x, y, arrow, HIT_TOLERANCE_PX / c.s) && !insideAnyShape(x, y, c.state.shapes, c.surface))
    return { kind: 'move', item: arrow };
  return null;
}

/**
 * What a press grabs: a port, a part of the selection, the whole multi-selection, or else the item
 * under it (never with the pen, highlighter or text tool, which draw or type there). Null when
 * the press falls through to the tool.
 */
export function resolvePress(x: number, y: number, c: PressContext): PressTarget | null {
  const grab = grabSelection(x, y, c);
  if (grab || c.tool === 'pen' || c.tool === 'highlighter' || c.tool === 'text') return grab;
  const item = itemUnderPress(x, y, c);
  return item ? { kind: 'item', item } : null;
}

/** The grab under the press among ports and the selection, or null. */
function grabSelection(x: number, y: number, c: PressContext): PressTarget | null {
  const { state, s, tool, surface } = c;
  const t = HIT_TOLERANCE_PX / s;
  const strokeTool = tool === 'pen' || tool === 'highlighter';
  const effectTool = tool === 'blur' || tool === 'pixelate' || tool === 'redact';

  const selectedArrow = byId(state.arrowStrokes, state.selectedArrowStrokeId);
  const nearArrowEnd = selectedArrow !== null && lineEndAt(x, y, selectedArrow, END_GRAB_PX / s) !== null;
  // With several items selected a press moves them all; ports wait for a single selection.
  if (c.ports && !nearArrowEnd && state.selectedIds.size < 2) {
    for (const shape of state.shapes) {
      if (shape.type === 'callout') continue;
      const port = getPortAt(x, y, shape, s, surface);
      if (port) return { kind: 'port', shape, direction: port.direction };
    }
  }

  const shape = byId(state.shapes, state.selectedShapeId);
  if (shape) {
    if (hitRotationHandle(x, y, shape, s)) return { kind: 'rotate', item: shape };
    const handle = getResizeHandleAt(x, y, shape, s);
    if (handle) return { kind: 'resize', item: shape, handle };
    if (hitTestShape(x, y, shape, surface)) return { kind: 'move', item: shape };
  }

  const pen = byId(state.penStrokes, state.selectedPenStrokeId);
  if (pen) {
    if (hitRotationHandle(x, y, pen, s)) return { kind: 'rotate', item: pen };
    if (!strokeTool && hitPenStroke(x, y, pen, t)) return { kind: 'move', item: pen };
  }

  const highlighter = byId(state.highlighterStrokes, state.selectedHighlighterStrokeId);
  if (highlighter && !strokeTool && hitHighlighterStroke(x, y, highlighter, t))
    return { kind: 'move', item: highlighter };

  const region = byId(state.effectRegions, state.selectedEffectRegionId);
  if (region && !effectTool && hitEffectRegion(x, y, region)) return { kind: 'move', item: region };

  const line = byId(state.lineStrokes, state.selectedLineStrokeId);
  if (line && !strokeTool && !c.secondClick) {
    if (hitRotationHandle(x, y, line, s)) return { kind: 'rotate', item: line };
    const end = lineEndAt(x, y, line, END_GRAB_PX / s);
    if (end) return { kind: 'end', item: line, end };
    if (hitLine(x, y, line, t)) return { kind: 'move', item: line };
  }

  if (selectedArrow && isFreeArrow(selectedArrow) && hitRotationHandle(x, y, selectedArrow, s))
    return { kind: 'rotate', item: selectedArrow };
  if (selectedArrow && !strokeTool && !c.secondClick) {
    const grab = arrowPress(x, y, selectedArrow, c);
    if (grab) return grab;
  }

  const text = byId(state.textItems, state.selectedTextItemId);
  if (text) {
    if (hitRotationHandle(x, y, text, s)) return { kind: 'rotate', item: text };
    if (!strokeTool) {
      const handle = getTextHandleAt(x, y, text, s);
      if (handle) return { kind: 'resize', item: text, handle };
      if (hitTextItem(x, y, text)) return { kind: 'move', item: text };
    }
  }

  const image =
    byId(state.whiteboardImages, state.selectedWhiteboardImageId) ??
    byId(state.screenshotImages, state.selectedScreenshotImageId);
  if (image && tool === 'select') {
    if (hitRotationHandle(x, y, image, s)) return { kind: 'rotate', item: image };
    const handle = getImageHandleAt(x, y, image, s);
    if (handle) return { kind: 'resize', item: image, handle };
    if (hitImage(x, y, image)) return { kind: 'move', item: image };
  }

  if (state.selectedIds.size > 0 && !strokeTool && !c.toggling) {
    const hit = getItemAtPoint(x, y, { drawables: c.drawables, index: c.index, viewScale: s, tool, surface });
    if (hit && state.selectedIds.has(hit.item.id)) return { kind: 'group' };
  }
  return null;
}

/**
 * The item a press selects when nothing above grabbed it: an arrow attached at either end gives
 * way to a shape containing the press.
 */
export function itemUnderPress(x: number, y: number, c: PressContext): Drawable | null {
  const hit = getItemAtPoint(x, y, {
    drawables: c.drawables,
    index: c.index,
    viewScale: c.s,
    tool: c.tool,
    surface: c.surface,
  });
  if (!hit) return null;
  const item = hit.item;
  if (item.type === 'arrow' && !isFreeArrow(item as ArrowStroke)) {
    const shape = c.state.shapes
      .slice()
      .reverse()
      .find((sh) => hitTestShape(x, y, sh, c.surface));
    if (shape) return shape;
  }
  return item;
}
