// When only a few items changed since the last full scene (an edit, a nudge, a new stroke), the
// scene is put back from the static layer and only the areas those items covered, before and
// after, are cleared and drawn again, with every item that reaches into them.
import { getIndexBounds } from '../kinds';
import { isEffectRegion, type Drawable } from '../model';
import type { Box } from '../geometry/rect';
import type { Viewport } from './viewport';
import type { ViewTransform } from './types';

/** Beyond this many changed items a full pass is as cheap. */
export const PARTIAL_REDRAW_MAX_CHANGES = 24;
/** Ink can reach past an item's box (caps, heads, italic overhang, text bands): screen pixels of slack. */
const INK_SLACK_PX = 24;

/** The boxes of what changed between two drawing orders, or null when a full pass is needed. */
export function changedBoxes(before: readonly Drawable[], after: readonly Drawable[]): Box[] | null {
  const boxes: Box[] = [];
  const add = (item: Drawable): boolean => {
    // Effects read what lies under them; a change near one needs the full pass.
    if (isEffectRegion(item)) return false;
    const box = getIndexBounds(item);
    if (!box) return false;
    boxes.push(box);
    return true;
  };
  let i = 0;
  let j = 0;
  let changes = 0;
  while (i < before.length || j < after.length) {
    const a = before[i];
    const b = after[j];
    if (a && b && a.id === b.id) {
      if (a !== b) {
        if (!add(a) || !add(b)) return null;
        changes++;
      }
      i++;
      j++;
    } else if (b && (!a || !before.slice(i).some((x) => x.id === b.id))) {
      // Added (or moved in the order, which then shows as removed and added).
      if (!add(b)) return null;
      changes++;
      j++;
    } else if (a) {
      if (!add(a)) return null;
      changes++;
      i++;
    }
    if (changes > PARTIAL_REDRAW_MAX_CHANGES) return null;
  }
  return boxes;
}

/** The boxes in whole device pixels, grown by the slack. */
export function deviceRects(boxes: readonly Box[], vt: ViewTransform, v: Viewport): Box[] {
  const k = vt.effectiveScale * v.f;
  const slack = INK_SLACK_PX * v.f;
  return boxes.map((b) => {
    const x0 = Math.max(0, Math.floor(b.x * k + vt.offsetX * v.f - slack));
    const y0 = Math.max(0, Math.floor(b.y * k + vt.offsetY * v.f - slack));
    const x1 = Math.min(v.bufferWidth, Math.ceil((b.x + b.width) * k + vt.offsetX * v.f + slack));
    const y1 = Math.min(v.bufferHeight, Math.ceil((b.y + b.height) * k + vt.offsetY * v.f + slack));
    return { x: x0, y: y0, width: Math.max(0, x1 - x0), height: Math.max(0, y1 - y0) };
  });
}

/**
 * The item-space rectangle of the items to draw again for a device rectangle: grown by the same
 * slack, so an item whose ink reaches past its own box into the rectangle is drawn too.
 */
export function itemRect(r: Box, vt: ViewTransform, v: Viewport): Box {
  const k = vt.effectiveScale * v.f;
  const slack = INK_SLACK_PX / vt.effectiveScale;
  return {
    x: (r.x - vt.offsetX * v.f) / k - slack,
    y: (r.y - vt.offsetY * v.f) / k - slack,
    width: r.width / k + 2 * slack,
    height: r.height / k + 2 * slack,
  };
}
