// Offset, scale and turn stored on path-like records (pen, highlighter, line, arrow, effect) as
// fields of their own. Every painter, box and hit test works on the record with those fields
// folded into its points, so a record carrying them is drawn at the same place on the canvas,
// in image exports, in the whiteboard copy and in video frames.
import type { ArrowStroke, Drawable, EffectRegion, LineStroke, StrokePoint, TransformFields } from '../model';

type Placed = Drawable & TransformFields;

const PATH_KINDS: ReadonlySet<string> = new Set(['pen', 'highlighter', 'line', 'arrow', 'effect']);
const baked = new WeakMap<Drawable, Drawable>();

/**
 * Whether the record carries an offset, a scale or (for kinds that do not turn about their own
 * centre) a turn that its points do not show yet.
 */
function hasTransform(item: Drawable): boolean {
  if (!PATH_KINDS.has(item.type)) return false;
  const t = item as Placed;
  const turns = item.type !== 'pen' && !!t.rotation;
  return !!t.x || !!t.y || (t.scaleX ?? 1) !== 1 || (t.scaleY ?? 1) !== 1 || turns;
}

/**
 * The record with its transform folded in: point p becomes (x, y) + R(turn) (scaleX p.x, scaleY p.y).
 * Pen strokes keep their `rotation`, which always turns them about the centre of their points;
 * the other kinds turn about the origin of their points. Widths scale with the mean scale.
 * The same record comes back when there is nothing to fold in.
 */
export function placed<T extends Drawable>(item: T): T {
  if (!hasTransform(item)) return item;
  const hit = baked.get(item);
  if (hit) return hit as T;
  const t = item as Placed;
  const sx = t.scaleX ?? 1;
  const sy = t.scaleY ?? 1;
  const turn = item.type === 'pen' ? 0 : ((t.rotation ?? 0) * Math.PI) / 180;
  const cos = Math.cos(turn);
  const sin = Math.sin(turn);
  const ox = t.x ?? 0;
  const oy = t.y ?? 0;
  const map = (x: number, y: number) => ({
    x: ox + cos * sx * x - sin * sy * y,
    y: oy + sin * sx * x + cos * sy * y,
  });
  const grow = (Math.abs(sx) + Math.abs(sy)) / 2;
  const rest: Record<string, unknown> = { ...item };
  delete rest.x;
  delete rest.y;
  delete rest.scaleX;
  delete rest.scaleY;
  if (item.type !== 'pen') delete rest.rotation;
  const points = (list: readonly StrokePoint[]) => list.map((p) => ({ ...p, ...map(p.x, p.y) }));
  let out: Record<string, unknown>;
  const d = item as Drawable;
  switch (d.type) {
    case 'line':
    case 'arrow': {
      const seg = d as LineStroke | ArrowStroke;
      const s = map(seg.startX, seg.startY);
      const e = map(seg.endX, seg.endY);
      out = { ...rest, startX: s.x, startY: s.y, endX: e.x, endY: e.y, width: seg.width * grow };
      break;
    }
    case 'effect': {
      const region = d as EffectRegion;
      out = { ...rest, points: points(region.points), strokeWidth: region.strokeWidth * grow };
      break;
    }
    default: {
      const stroke = d as Extract<Drawable, { type: 'pen' | 'highlighter' }>;
      out = { ...rest, points: points(stroke.points), width: stroke.width * grow };
    }
  }
  // A pen stroke turned with no rotation of its own reads `rotation` as 0.
  if (item.type === 'pen' && out.rotation === undefined) out.rotation = 0;
  // Rebuilt field by field from `item`, so of its kind: the compiler cannot follow the switch.
  const result = out as unknown as T;
  baked.set(item, result);
  return result;
}

/** Every record of the list placed; the same list when none carries a transform. */
export function placedAll<T extends Drawable>(items: readonly T[]): readonly T[] {
  return items.some(hasTransform) ? items.map(placed) : items;
}
