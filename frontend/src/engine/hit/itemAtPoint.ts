import {
  isArrowStroke,
  isEffectRegion,
  isHighlighterStroke,
  isLineStroke,
  isPenStroke,
  isScreenshotImage,
  isTextItem,
  isWhiteboardImage,
  type Drawable,
} from '../model';
import {
  hitArrow,
  hitEffectRegion,
  hitHighlighterStroke,
  hitImage,
  hitLine,
  hitPenStroke,
  hitTestShape,
  hitTextItem,
} from './itemHits';
import type { SpatialHash } from './spatialHash';
import { HIT_TOLERANCE_PX, type Surface } from './surface';

export type HitKind = 'pen' | 'highlighter' | 'line' | 'arrow' | 'text' | 'effect' | 'image' | 'shape';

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
export function hitItem(x: number, y: number, item: Drawable, t: number, selectTool: boolean, surface: Surface): HitKind | null {
  if (isPenStroke(item)) return hitPenStroke(x, y, item, t) ? 'pen' : null;
  if (isHighlighterStroke(item)) return hitHighlighterStroke(x, y, item, t) ? 'highlighter' : null;
  if (isLineStroke(item)) return hitLine(x, y, item, t) ? 'line' : null;
  if (isArrowStroke(item)) return hitArrow(x, y, item, t) ? 'arrow' : null;
  if (isTextItem(item)) return hitTextItem(x, y, item) ? 'text' : null;
  if (isEffectRegion(item)) return selectTool && hitEffectRegion(x, y, item) ? 'effect' : null;
  if (isWhiteboardImage(item) || isScreenshotImage(item)) return selectTool && hitImage(x, y, item) ? 'image' : null;
  return hitTestShape(x, y, item, surface) ? 'shape' : null;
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
