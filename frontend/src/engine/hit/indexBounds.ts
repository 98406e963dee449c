import { boxOfPoints, rotatedBox, type Box } from '../geometry/rect';
import { isPenStroke, isScreenshotImage, isShapeItem, isTextItem, isWhiteboardImage, type Drawable } from '../model';
import { getDrawableBounds } from '../render/bounds';
import type { SpatialHash } from './spatialHash';

const indexBoxes = new WeakMap<Drawable, Box | null>();

/**
 * The box an item occupies as drawn: its bounds turned with its rotation. The index holds these,
 * so a press on the corner of a turned shape, pen stroke, text item or image finds it.
 */
export function getIndexBounds(item: Drawable): Box | null {
  if (indexBoxes.has(item)) return indexBoxes.get(item) ?? null;
  let box = getDrawableBounds(item);
  const rotation = (item as { rotation?: number }).rotation;
  if (box && rotation && (isShapeItem(item) || isTextItem(item) || isWhiteboardImage(item) || isScreenshotImage(item))) {
    box = rotatedBox(box, rotation);
  } else if (box && rotation && isPenStroke(item)) {
    const points = boxOfPoints(item.points) as Box;
    box = rotatedBox(box, rotation, { x: points.x + points.width / 2, y: points.y + points.height / 2 });
  }
  if (box && (box.width < 0 || box.height < 0)) {
    box = {
      x: Math.min(box.x, box.x + box.width),
      y: Math.min(box.y, box.y + box.height),
      width: Math.abs(box.width),
      height: Math.abs(box.height),
    };
  }
  indexBoxes.set(item, box);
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
