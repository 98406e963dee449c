import { boxOfPoints, growBox, type Box } from '../geometry/rect';
import { rotatePoint, type Point } from '../geometry/vec';
import {
  isArrowStroke,
  isLineStroke,
  isPenStroke,
  isTextItem,
  type ArrowStroke,
  type Drawable,
  type PenStroke,
  type ScreenshotImage,
  type ShapeItem,
  type TextItem,
  type WhiteboardImage,
} from '../model';
import { penBounds } from '../geometry/bounds';
import { getTextItemBounds } from '../geometry/textLayout';

// Handle sizes in screen pixels; divided by the view scale they become item units.
/** Side handles of a shape sit this far outside its sides. */
export const SHAPE_SIDE_HANDLE_OFFSET_PX = 20.5;
/** Side handles of a text item sit this far outside its box. */
export const TEXT_SIDE_HANDLE_OFFSET_PX = 15;
/** Edge of a handle's square hit box. */
export const HANDLE_HIT_SIZE_PX = 50;
/** Reach of a shape's side test. */
export const SIDE_HIT_PX = 10;
/** The rotation icon sits this far left of and below the box's bottom-left corner. */
export const ROTATION_ICON_OFFSET_PX = 29;
/** The rotation icon of a free arrow sits this far left of and below its midpoint. */
export const ARROW_ROTATION_ICON_OFFSET_PX = 36;
/** A pen stroke's rotation icon is placed from its bounds grown by this much. */
export const PEN_ROTATION_BOX_PAD_PX = 8;
/** Half the edge of the rotation icon's hit box. */
export const ROTATION_HIT_HALF_PX = 16;

export type HandleKey = 'nw' | 'n' | 'ne' | 'e' | 'se' | 's' | 'sw' | 'w';
export type SideKey = 'n' | 's' | 'w' | 'e';

/** The order in which overlapping handles are tried. */
export const HANDLE_ORDER: readonly HandleKey[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

const centreOf = (b: Box): Point => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 });

/** Handle positions of a box: corners, and side middles pushed `sideOffset` outwards. */
export function handlePositions(b: Box, sideOffset: number): Record<HandleKey, Point> {
  const { x, y, width: w, height: h } = b;
  const cx = x + w / 2;
  const cy = y + h / 2;
  return {
    nw: { x, y },
    n: { x: cx, y: y - sideOffset },
    ne: { x: x + w, y },
    e: { x: x + w + sideOffset, y: cy },
    se: { x: x + w, y: y + h },
    s: { x: cx, y: y + h + sideOffset },
    sw: { x, y: y + h },
    w: { x: x - sideOffset, y: cy },
  };
}

function firstHandleHit(px: number, py: number, positions: Record<HandleKey, Point>, half: number): HandleKey | null {
  for (const key of HANDLE_ORDER) {
    const p = positions[key];
    if (Math.abs(px - p.x) <= half && Math.abs(py - p.y) <= half) return key;
  }
  return null;
}

function turnAll(positions: Record<HandleKey, Point>, centre: Point, rotation: number): Record<HandleKey, Point> {
  if (!rotation) return positions;
  const out = {} as Record<HandleKey, Point>;
  for (const key of HANDLE_ORDER) out[key] = rotatePoint(positions[key], centre, rotation);
  return out;
}

/** The shape handles as drawn at view scale s. */
export function shapeHandlePositions(shape: ShapeItem, s: number): Record<HandleKey, Point> {
  return turnAll(handlePositions(shape, SHAPE_SIDE_HANDLE_OFFSET_PX / s), centreOf(shape), shape.rotation);
}

/** A resize handle, or else a side of the shape, under the point; null for neither. */
export function getResizeHandleAt(x: number, y: number, shape: ShapeItem, s: number): HandleKey | null {
  const handle = firstHandleHit(x, y, shapeHandlePositions(shape, s), HANDLE_HIT_SIZE_PX / s / 2);
  if (handle) return handle;
  const p = shape.rotation ? rotatePoint({ x, y }, centreOf(shape), -shape.rotation) : { x, y };
  const e = SIDE_HIT_PX / s;
  const { x: left, y: top, width: w, height: h } = shape;
  const withinX = p.x >= left - e && p.x <= left + w + e;
  const withinY = p.y >= top - e && p.y <= top + h + e;
  const candidates: [SideKey, number][] = [];
  if (withinX) {
    candidates.push(['n', Math.abs(p.y - top)]);
    candidates.push(['s', Math.abs(p.y - (top + h))]);
  }
  if (withinY) {
    candidates.push(['w', Math.abs(p.x - left)]);
    candidates.push(['e', Math.abs(p.x - (left + w))]);
  }
  let best: [SideKey, number] | null = null;
  for (const c of candidates) if (c[1] <= e && (!best || c[1] < best[1])) best = c;
  return best ? best[0] : null;
}

export function textHandlePositions(item: TextItem, s: number): Record<HandleKey, Point> {
  const box = getTextItemBounds(item);
  return turnAll(handlePositions(box, TEXT_SIDE_HANDLE_OFFSET_PX / s), centreOf(box), item.rotation);
}

export function getTextHandleAt(x: number, y: number, item: TextItem, s: number): HandleKey | null {
  return firstHandleHit(x, y, textHandlePositions(item, s), HANDLE_HIT_SIZE_PX / s / 2);
}

export function getImageHandleAt(
  x: number,
  y: number,
  image: WhiteboardImage | ScreenshotImage,
  s: number,
): HandleKey | null {
  const p = image.rotation ? rotatePoint({ x, y }, centreOf(image), -image.rotation) : { x, y };
  return firstHandleHit(p.x, p.y, handlePositions(image, 0), HANDLE_HIT_SIZE_PX / s / 2);
}

export const isFreeArrow = (arrow: ArrowStroke): boolean => !arrow.sourceShapeId && !arrow.targetShapeId;

function penRotationCentre(stroke: PenStroke): Point | null {
  const box = boxOfPoints(stroke.points ?? []);
  return box && centreOf(box);
}

/**
 * Where an item's rotation icon sits at view scale s; null for kinds without one and for
 * arrows attached at either end.
 */
export function getRotationHandlePosition(item: Drawable, s: number): Point | null {
  const offset = ROTATION_ICON_OFFSET_PX / s;
  if (isArrowStroke(item) || isLineStroke(item)) {
    if (isArrowStroke(item) && !isFreeArrow(item)) return null;
    const arrowOffset = ARROW_ROTATION_ICON_OFFSET_PX / s;
    return { x: (item.startX + item.endX) / 2 - arrowOffset, y: (item.startY + item.endY) / 2 + arrowOffset };
  }
  if (isPenStroke(item)) {
    const bounds = penBounds(item);
    const centre = penRotationCentre(item);
    if (!bounds || !centre) return null;
    const grown = growBox(bounds, PEN_ROTATION_BOX_PAD_PX / s);
    return rotatePoint({ x: grown.x - offset, y: grown.y + grown.height + offset }, centre, item.rotation);
  }
  if (isTextItem(item)) {
    const box = getTextItemBounds(item);
    return rotatePoint({ x: box.x - offset, y: box.y + box.height + offset }, centreOf(box), item.rotation);
  }
  const box = item as Partial<Box> & { rotation?: number };
  if (
    typeof box.x !== 'number' ||
    typeof box.y !== 'number' ||
    typeof box.width !== 'number' ||
    typeof box.height !== 'number'
  ) {
    return null;
  }
  const b = box as Box;
  return rotatePoint({ x: b.x - offset, y: b.y + b.height + offset }, centreOf(b), box.rotation ?? 0);
}

export function hitRotationHandle(x: number, y: number, item: Drawable, s: number): boolean {
  const p = getRotationHandlePosition(item, s);
  if (!p) return false;
  const half = ROTATION_HIT_HALF_PX / s;
  return Math.abs(x - p.x) <= half && Math.abs(y - p.y) <= half;
}

export type Axis = 'horizontal' | 'vertical';

/** The axis a constrained drag keeps to, and the point held on it. */
export function axisLock(a: Point, b: Point): { axis: Axis; point: Point } {
  const axis: Axis = Math.abs(b.x - a.x) >= Math.abs(b.y - a.y) ? 'horizontal' : 'vertical';
  return { axis, point: axis === 'horizontal' ? { x: b.x, y: a.y } : { x: a.x, y: b.y } };
}
