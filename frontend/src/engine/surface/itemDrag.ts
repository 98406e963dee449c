// The preview of dragging one item (move, resize, rotate, end) or a group: from the item as it
// was at the press and the pointer's travel, the records that replace them until release.
import { reattachConnector } from '../connectors/reattach';
import { findNearestPort } from '../connectors/portHit';
import { SNAP_RADIUS_PX } from '../connectors/gestures';
import { getDrawableBounds } from '../kinds';
import { moduleOf } from '../kinds';
import { boxesTouch, boxOfPoints } from '../geometry/rect';
import { rotatePoint, type Point } from '../geometry/vec';
import type { HandleKey } from '../hit/handles';
import type { Surface } from '../hit/surface';
import { resizedTextSize, turnedRotation } from '../text';
import { isTextItem, type ArrowStroke, type Drawable, type EffectRegion, type ShapeItem } from '../model';
import { cutToCanvas, lockToDominantAxis, resizeImageBox, resizeShapeBox, rotationAfter } from './gestureMath';

export type DragAction =
  { kind: 'move' } | { kind: 'resize'; handle: HandleKey } | { kind: 'rotate' } | { kind: 'end'; end: 'start' | 'end' };

export interface DragInput {
  item: Drawable;
  action: DragAction;
  press: Point;
  pointer: Point;
  shift: boolean;
  /** Screen pixels per item unit. */
  s: number;
  surface: Surface;
  shapes: readonly ShapeItem[];
  /** Effect regions as at the press; those overlapping a moved image move with it. */
  effectRegions: readonly EffectRegion[];
  /** Connectors as at the press, re-routed when their shape moves. */
  arrows: readonly ArrowStroke[];
  /** The canvas when moves stay inside it (no camera); null on an unbounded surface. */
  bounds: { width: number; height: number } | null;
}

const UNLINK: Partial<ArrowStroke> = {
  sourceShapeId: undefined,
  sourcePort: undefined,
  targetShapeId: undefined,
  targetPort: undefined,
};

const centreOfBox = (b: { x: number; y: number; width: number; height: number }): Point => ({
  x: b.x + b.width / 2,
  y: b.y + b.height / 2,
});

/** Effect regions whose bounds overlap the image, which move along with it. */
export function regionsOverImage(image: Drawable, regions: readonly EffectRegion[]): EffectRegion[] {
  const box = getDrawableBounds(image);
  if (!box) return [];
  return regions.filter((r) => {
    const b = getDrawableBounds(r);
    return b !== null && boxesTouch(box, b);
  });
}

function moved(item: Drawable, dx: number, dy: number): Drawable {
  const next = moduleOf(item).moveBy(item, dx, dy);
  return next.type === 'arrow' ? ({ ...next, ...UNLINK } as Drawable) : next;
}

/** A text item only keeps its anchor on the canvas, with room left for a few letters. */
const TEXT_ROOM = { x: 50, y: 20 };

function keepInside(item: Drawable, d: Point, bounds: { width: number; height: number } | null): Point {
  if (!bounds) return d;
  if (isTextItem(item)) {
    const t = item;
    const x = Math.min(Math.max(t.x + d.x, 0), Math.max(0, bounds.width - TEXT_ROOM.x));
    const y = Math.min(Math.max(t.y + d.y, 0), Math.max(0, bounds.height - TEXT_ROOM.y));
    return { x: x - t.x, y: y - t.y };
  }
  const b = getDrawableBounds(item);
  if (!b) return d;
  const dx = Math.min(Math.max(d.x, -b.x), bounds.width - b.x - b.width);
  const dy = Math.min(Math.max(d.y, -b.y), bounds.height - b.y - b.height);
  return { x: b.width > bounds.width ? d.x : dx, y: b.height > bounds.height ? d.y : dy };
}

function dragEnd(input: DragInput, end: 'start' | 'end'): Drawable {
  const { item, bounds } = input;
  // A line's end stays on a bounded canvas; an arrow's end may reach for a port anywhere.
  const pointer =
    bounds && item.type === 'line'
      ? {
          x: Math.min(Math.max(input.pointer.x, 0), bounds.width),
          y: Math.min(Math.max(input.pointer.y, 0), bounds.height),
        }
      : input.pointer;
  const fields = end === 'start' ? { startX: pointer.x, startY: pointer.y } : { endX: pointer.x, endY: pointer.y };
  if (item.type !== 'arrow') return { ...item, ...fields } as Drawable;
  const arrow = item as ArrowStroke;
  const snap = findNearestPort(pointer.x, pointer.y, input.shapes, null, SNAP_RADIUS_PX / input.s, input.surface);
  const idKey = end === 'start' ? 'sourceShapeId' : 'targetShapeId';
  const portKey = end === 'start' ? 'sourcePort' : 'targetPort';
  if (!snap) return { ...arrow, ...fields, [idKey]: undefined, [portKey]: undefined } as Drawable;
  const at = end === 'start' ? { startX: snap.port.x, startY: snap.port.y } : { endX: snap.port.x, endY: snap.port.y };
  // On the whiteboard an end dropped on a port makes the arrow a connector.
  const route = input.surface === 'whiteboard' ? { routeType: 'elbow' as const } : {};
  return { ...arrow, ...at, ...route, [idKey]: snap.shape.id, [portKey]: snap.port.direction } as Drawable;
}

function rotate(input: DragInput): Drawable {
  const { item, press, pointer } = input;
  if (item.type === 'text')
    return {
      ...item,
      rotation: turnedRotation(
        (item as { rotation: number }).rotation,
        centreOfBox(getDrawableBounds(item)!),
        press,
        pointer,
      ),
    } as Drawable;
  if (item.type === 'pen') {
    const box = boxOfPoints((item as { points?: readonly Point[] }).points ?? []);
    if (!box) return item;
    return {
      ...item,
      rotation: rotationAfter((item as { rotation: number }).rotation ?? 0, centreOfBox(box), press, pointer),
    } as Drawable;
  }
  if (item.type === 'arrow' || item.type === 'line') {
    // Both ends turn about the middle; the drag's release records the turn as one undo step.
    const a = item as ArrowStroke;
    const mid = { x: (a.startX + a.endX) / 2, y: (a.startY + a.endY) / 2 };
    const turn = rotationAfter(0, mid, press, pointer);
    const s = rotatePoint({ x: a.startX, y: a.startY }, mid, turn);
    const e = rotatePoint({ x: a.endX, y: a.endY }, mid, turn);
    const unlink = item.type === 'arrow' ? UNLINK : {};
    return { ...a, ...unlink, startX: s.x, startY: s.y, endX: e.x, endY: e.y } as Drawable;
  }
  // The kinds left here are read as a box.
  const box = item as unknown as { x: number; y: number; width: number; height: number; rotation: number };
  return { ...item, rotation: rotationAfter(box.rotation ?? 0, centreOfBox(box), press, pointer) } as Drawable;
}

function resize(input: DragInput, handle: HandleKey): Drawable {
  const { item, press, pointer, shift } = input;
  const d = { x: pointer.x - press.x, y: pointer.y - press.y };
  if (item.type === 'text') {
    const size = (item as { fontSize: number }).fontSize;
    return { ...item, fontSize: resizedTextSize(handle, d.x, d.y, size) } as Drawable;
  }
  // The kinds left here are read as a box.
  const start = item as unknown as { x: number; y: number; width: number; height: number };
  if (item.type === 'image' || item.type === 'screenshot-image')
    return { ...item, ...resizeImageBox(start, handle, d, shift) } as Drawable;
  const box = resizeShapeBox(start, handle, d, shift);
  return { ...item, ...(input.bounds ? cutToCanvas(box, input.bounds) : box) } as Drawable;
}

/** The records one item's drag puts in the override, its connectors re-routed along with a shape. */
export function dragPreview(input: DragInput): Drawable[] {
  const { item, action, press, pointer } = input;
  let out: Drawable;
  let extra: Drawable[] = [];
  if (action.kind === 'move') {
    let d = { x: pointer.x - press.x, y: pointer.y - press.y };
    if (input.shift && input.surface === 'whiteboard' && moduleOf(item).hitKind === 'shape')
      d = lockToDominantAxis(d.x, d.y);
    d = keepInside(item, d, input.bounds);
    out = moved(item, d.x, d.y);
    if (item.type === 'image') extra = regionsOverImage(item, input.effectRegions).map((r) => moved(r, d.x, d.y));
  } else if (action.kind === 'end') out = dragEnd(input, action.end);
  else if (action.kind === 'rotate') out = rotate(input);
  else out = resize(input, action.handle);
  if (moduleOf(out).hitKind === 'shape' && out.type !== 'image')
    // A shape turned on the whiteboard hands each end to the port that now faces the other end.
    extra = extra.concat(rerouted(out as ShapeItem, input, action.kind === 'rotate' && input.surface === 'whiteboard'));
  return [out, ...extra];
}

/**
 * Connectors of a shape being dragged, re-attached to its ports where it now is: to the ports they
 * were on, or with `nearest` to the shape's port nearest the connector's other end.
 */
export function rerouted(
  shape: ShapeItem,
  input: Pick<DragInput, 'shapes' | 'surface' | 'arrows'>,
  nearest = false,
): Drawable[] {
  const shapes = new Map(input.shapes.map((s) => [s.id, s]));
  shapes.set(shape.id, shape);
  const out: Drawable[] = [];
  for (const arrow of input.arrows) {
    if (arrow.sourceShapeId !== shape.id && arrow.targetShapeId !== shape.id) continue;
    const patch = reattachConnector(arrow, shapes, nearest, input.surface);
    if (patch) out.push({ ...arrow, ...patch } as Drawable);
  }
  return out;
}

/** A group drag: every member moved by d, arrows keeping only links to shapes that move too. */
export function groupPreview(
  members: readonly Drawable[],
  linkedRegions: readonly EffectRegion[],
  d: Point,
): Drawable[] {
  const ids = new Set(members.map((m) => m.id));
  const out = members.map((item) => {
    const next = moduleOf(item).moveBy(item, d.x, d.y);
    if (next.type !== 'arrow') return next;
    const a = next as ArrowStroke;
    const keep: Partial<ArrowStroke> = {};
    if (a.sourceShapeId && !ids.has(a.sourceShapeId))
      Object.assign(keep, { sourceShapeId: undefined, sourcePort: undefined });
    if (a.targetShapeId && !ids.has(a.targetShapeId))
      Object.assign(keep, { targetShapeId: undefined, targetPort: undefined });
    return { ...a, ...keep } as Drawable;
  });
  return out.concat(linkedRegions.filter((r) => !ids.has(r.id)).map((r) => moduleOf(r).moveBy(r, d.x, d.y)));
}
