// Where the round delete button of a selected line or effect region sits on screen.
import { getDrawableBounds } from '../../kinds';
import { isLineStroke, type Drawable } from '../../model';

/** How far back from a line's start the button sits, world units. */
const LINE_BACK = 40;
const SHORT_LINE = 10;

export function deleteButtonPosition(
  item: Drawable,
  toScreen: (p: { x: number; y: number }) => { x: number; y: number },
): { left: number; top: number } | null {
  if (isLineStroke(item)) {
    const l = item;
    const dx = l.endX - l.startX;
    const dy = l.endY - l.startY;
    const length = Math.hypot(dx, dy);
    const at =
      length <= SHORT_LINE
        ? { x: l.startX, y: l.startY - LINE_BACK }
        : { x: l.startX - (dx / length) * LINE_BACK, y: l.startY - (dy / length) * LINE_BACK };
    const s = toScreen(at);
    return { left: Math.max(4, s.x - 16), top: Math.max(-30, s.y - 16) };
  }
  if (item.type === 'effect') {
    const b = getDrawableBounds(item);
    if (!b) return null;
    const s = toScreen({ x: b.x, y: b.y });
    return { left: Math.max(4, s.x - 25), top: s.y - 70 };
  }
  return null;
}
