// The arithmetic of drawing and transform gestures, apart from any pointer or store.
import type { Box } from '../geometry/rect';
import type { Point } from '../geometry/vec';
import type { HandleKey } from '../hit/handles';

/** Lines, arrows and connectors shorter than this are dropped on release, item units. */
export const MIN_SEGMENT_LENGTH = 10;
/** A drawn shape box needs both sides at least this long. */
export const MIN_SHAPE_SIDE = 10;
/** Resizing never makes a shape narrower or lower than this. */
export const MIN_SHAPE_SIZE = 10;
/** Images keep at least this size. */
export const MIN_IMAGE_SIZE = 20;

/** With Shift a segment keeps its length and turns to the nearest multiple of 45 degrees. */
export function snapAngle45(start: Point, end: Point): Point {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  const length = Math.hypot(dx, dy);
  const step = Math.PI / 4;
  const angle = Math.round(Math.atan2(dy, dx) / step) * step;
  return { x: start.x + length * Math.cos(angle), y: start.y + length * Math.sin(angle) };
}

/** With Shift the box becomes a square towards the pointer; a zero difference counts as positive. */
export function squareCorner(start: Point, pointer: Point): Point {
  const dx = pointer.x - start.x;
  const dy = pointer.y - start.y;
  const side = Math.max(Math.abs(dx), Math.abs(dy));
  return { x: start.x + (dx < 0 ? -side : side), y: start.y + (dy < 0 ? -side : side) };
}

export function boxBetween(a: Point, b: Point): Box {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), width: Math.abs(b.x - a.x), height: Math.abs(b.y - a.y) };
}

const MOVES_LEFT = new Set<HandleKey>(['nw', 'sw', 'w']);
const MOVES_RIGHT = new Set<HandleKey>(['ne', 'se', 'e']);
const MOVES_TOP = new Set<HandleKey>(['nw', 'n', 'ne']);
const MOVES_BOTTOM = new Set<HandleKey>(['sw', 's', 'se']);
const CORNERS = new Set<HandleKey>(['nw', 'ne', 'se', 'sw']);

/**
 * A shape's box after dragging `handle` by d in canvas axes. Corners keep the press's ratio
 * unless `free`; the size never drops below `min`, the opposite edge staying put.
 */
export function resizeShapeBox(start: Box, handle: HandleKey, d: Point, free: boolean, min = MIN_SHAPE_SIZE): Box {
  let left = start.x;
  let top = start.y;
  let right = start.x + start.width;
  let bottom = start.y + start.height;
  if (MOVES_LEFT.has(handle)) left += d.x;
  if (MOVES_RIGHT.has(handle)) right += d.x;
  if (MOVES_TOP.has(handle)) top += d.y;
  if (MOVES_BOTTOM.has(handle)) bottom += d.y;
  let width = right - left;
  let height = bottom - top;
  if (CORNERS.has(handle) && !free && start.height > 0) {
    const ratio = start.width / start.height;
    if (height !== 0 && width / height > ratio) {
      width = height * ratio;
      if (MOVES_LEFT.has(handle)) left = right - width;
    } else {
      height = width / ratio;
      if (MOVES_TOP.has(handle)) top = bottom - height;
    }
  }
  if (width < min) {
    width = min;
    if (MOVES_LEFT.has(handle)) left = right - min;
  }
  if (height < min) {
    height = min;
    if (MOVES_TOP.has(handle)) top = bottom - min;
  }
  return { x: left, y: top, width, height };
}

/**
 * An image's box after dragging `handle`: free by default; with Shift the press's ratio stays,
 * sides adjusting the other dimension about the middle and corners following the larger change.
 */
export function resizeImageBox(start: Box, handle: HandleKey, d: Point, keepRatio: boolean): Box {
  const free = resizeShapeBox(start, handle, d, true, MIN_IMAGE_SIZE);
  if (!keepRatio || start.width <= 0 || start.height <= 0) return free;
  const ratio = start.width / start.height;
  if (handle === 'n' || handle === 's') {
    const width = Math.max(MIN_IMAGE_SIZE, free.height * ratio);
    return { ...free, x: start.x + start.width / 2 - width / 2, width };
  }
  if (handle === 'e' || handle === 'w') {
    const height = Math.max(MIN_IMAGE_SIZE, free.width / ratio);
    return { ...free, y: start.y + start.height / 2 - height / 2, height };
  }
  const byWidth =
    Math.abs(free.width - start.width) / start.width >= Math.abs(free.height - start.height) / start.height;
  let width = byWidth ? free.width : free.height * ratio;
  let height = byWidth ? free.width / ratio : free.height;
  if (width < MIN_IMAGE_SIZE || height < MIN_IMAGE_SIZE) {
    const grow = Math.max(MIN_IMAGE_SIZE / width, MIN_IMAGE_SIZE / height);
    width *= grow;
    height *= grow;
  }
  const right = start.x + start.width;
  const bottom = start.y + start.height;
  const x = MOVES_LEFT.has(handle) ? right - width : start.x;
  const y = MOVES_TOP.has(handle) ? bottom - height : start.y;
  return { x, y, width, height };
}

/** Degrees in [0, 360). */
export function normaliseDegrees(degrees: number): number {
  const r = degrees % 360;
  return r < 0 ? r + 360 : r;
}

/** The rotation after turning the pointer from `press` to `now` about `centre`, in degrees. */
export function rotationAfter(startRotation: number, centre: Point, press: Point, now: Point): number {
  const a0 = Math.atan2(press.y - centre.y, press.x - centre.x);
  const a1 = Math.atan2(now.y - centre.y, now.x - centre.x);
  return normaliseDegrees(startRotation + ((a1 - a0) * 180) / Math.PI);
}

/** The offset along the dominant axis only. */
export function lockToDominantAxis(dx: number, dy: number): Point {
  return Math.abs(dx) >= Math.abs(dy) ? { x: dx, y: 0 } : { x: 0, y: dy };
}

export type Axis = 'horizontal' | 'vertical';

/**
 * A Shift-held stroke point kept on the line through the stroke's first point. The axis is chosen
 * by the first constrained move (horizontal on a tie) and kept until Shift is let go, so the
 * stroke does not flip between axes as the pointer wanders.
 */
export function onStrokeAxis(first: Point, p: Point, axis: Axis | null): { point: Point; axis: Axis } {
  const chosen = axis ?? (Math.abs(p.x - first.x) >= Math.abs(p.y - first.y) ? 'horizontal' : 'vertical');
  return { point: chosen === 'horizontal' ? { x: p.x, y: first.y } : { x: first.x, y: p.y }, axis: chosen };
}

/** The part of a box inside a canvas of the given size; the box itself when it lies wholly outside. */
export function cutToCanvas(box: Box, canvas: { width: number; height: number }): Box {
  const left = Math.max(0, box.x);
  const top = Math.max(0, box.y);
  const right = Math.min(canvas.width, box.x + box.width);
  const bottom = Math.min(canvas.height, box.y + box.height);
  if (right <= left || bottom <= top) return box;
  return { x: left, y: top, width: right - left, height: bottom - top };
}
