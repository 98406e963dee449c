// Drawing, hit testing and boxes of any item, through its kind's module.
import { textMeasureVersion } from '../geometry/measure';
import type { Box } from '../geometry/rect';
import type { SpatialHash } from '../hit/spatialHash';
import { HIT_TOLERANCE_PX, type Surface } from '../hit/surface';
import type { Drawable } from '../model';
import { PaintState } from '../render/paintState';
import type { HitKind, PaintOptions } from './module';
import { moduleOf } from './table';
import { placed } from './transform';

export interface DrawItemOptions extends Partial<PaintOptions> {
  /**
   * The state of a run of items on this context (`beginPaint`): the items share it and leave
   * their colours, widths and turns on the context for the next one, and the run's `end` gives
   * the context back. Without it the item keeps a state of its own and leaves the context as it
   * found it.
   */
  state?: PaintState;
}

/** Draws one item of any kind in item space. */
export function drawItem(ctx: CanvasRenderingContext2D, given: Drawable, options: DrawItemOptions = {}): void {
  const item = placed(given);
  const paint: PaintOptions = {
    viewScale: options.viewScale ?? 1,
    editingTextId: options.editingTextId,
    imageSource: options.imageSource,
  };
  const module = moduleOf(item);
  const state = options.state;
  if (state && state.ctx === ctx) {
    module.paint(state, item, paint);
    return;
  }
  const own = PaintState.begin(ctx);
  try {
    module.paint(own, item, paint);
  } finally {
    own.end();
  }
}

const boundsCache = new WeakMap<Drawable, { version: number; box: Box | null }>();

/**
 * Each kind's axis-aligned box in item units, unrotated; null when it has none. Kept per record
 * (an arrow's box routes the arrow), and measured again when text widths change.
 */
export function getDrawableBounds(item: Drawable): Box | null {
  const version = textMeasureVersion();
  const cached = boundsCache.get(item);
  if (cached && cached.version === version) return cached.box;
  const box = moduleOf(item).bounds(placed(item));
  boundsCache.set(item, { version, box });
  return box;
}

interface IndexEntry {
  /** Text boxes depend on measured widths, which change when web fonts finish loading. */
  version: number;
  box: Box | null;
}
const indexBoxes = new WeakMap<Drawable, IndexEntry>();

/**
 * The box an item occupies as drawn: its bounds turned with its rotation. The index holds these,
 * so a press on the corner of a turned shape, pen stroke, text item or image finds it.
 */
export function getIndexBounds(item: Drawable): Box | null {
  const version = textMeasureVersion();
  const cached = indexBoxes.get(item);
  if (cached && cached.version === version) return cached.box;
  const box = moduleOf(item).indexBox(placed(item));
  indexBoxes.set(item, { version, box });
  return box;
}

/**
 * Brings an index in line with a store's items after a change: ids no longer present (or
 * without a box) leave, changed boxes move, new ids come in. Unchanged records cost a lookup.
 */
export function syncSpatialHash(hash: SpatialHash, items: Iterable<Drawable>): void {
  const present = new Set<string>();
  for (const item of items) {
    const box = getIndexBounds(item);
    if (!box) continue;
    present.add(item.id);
    hash.update(item.id, box);
  }
  for (const id of [...hash.byId.keys()]) if (!present.has(id)) hash.remove(id);
}

export interface ItemHit {
  kind: HitKind;
  item: Drawable;
}

export interface ItemAtPointQuery {
  /** The store's drawing order, bottom first. */
  drawables: readonly Drawable[];
  /** The store's index; when empty every item is a candidate. */
  index?: SpatialHash | null;
  /** Screen pixels per item unit. */
  viewScale: number;
  /** The active tool; effect regions and images are hit only with "select". */
  tool: string;
  surface: Surface;
}

/** Tests one item at the point with tolerance t; the kind it hit as, or null. */
export function hitItem(
  x: number,
  y: number,
  item: Drawable,
  t: number,
  selectTool: boolean,
  surface: Surface,
): HitKind | null {
  const module = moduleOf(item);
  return module.hit(x, y, placed(item), { tolerance: t, selectTool, surface }) ? module.hitKind : null;
}

/** Position of every id in a drawing order, made once per order (a store change makes a new one). */
const positions = new WeakMap<readonly Drawable[], Map<string, number>>();

function positionsOf(drawables: readonly Drawable[]): Map<string, number> {
  let map = positions.get(drawables);
  if (!map) {
    map = new Map();
    drawables.forEach((item, i) => map!.set(item.id, i));
    positions.set(drawables, map);
  }
  return map;
}

/** The topmost item under the point. */
export function getItemAtPoint(x: number, y: number, q: ItemAtPointQuery): ItemHit | null {
  const t = HIT_TOLERANCE_PX / q.viewScale;
  const selectTool = q.tool === 'select';
  if (q.index && q.index.size > 0) {
    // Only the few candidates of the index are tried, topmost first; ids the order lacks are skipped.
    const at = positionsOf(q.drawables);
    const order: number[] = [];
    for (const id of q.index.queryPoint(x, y, t)) {
      const i = at.get(id);
      if (i !== undefined) order.push(i);
    }
    order.sort((a, b) => b - a);
    for (const i of order) {
      const item = q.drawables[i];
      const kind = hitItem(x, y, item, t, selectTool, q.surface);
      if (kind) return { kind, item };
    }
    return null;
  }
  for (let i = q.drawables.length - 1; i >= 0; i--) {
    const item = q.drawables[i];
    const kind = hitItem(x, y, item, t, selectTool, q.surface);
    if (kind) return { kind, item };
  }
  return null;
}
