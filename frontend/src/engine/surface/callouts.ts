// Callouts placed on a surface by the callout tool or by a drop; the label editor opens on the
// new callout once the press that made it is over.
import { createCalloutItem, type CalloutDefaultsLike } from '../callouts';
import type { Point } from '../geometry/vec';
import { hitTestShape } from '../hit/itemHits';
import type { ItemStore } from '../store/createItemStore';

/** The callout under p, topmost first. */
export function calloutAt(store: ItemStore, p: Point): string | null {
  const shapes = store.getState().shapes;
  for (let i = shapes.length - 1; i >= 0; i--)
    if (shapes[i].type === 'callout' && hitTestShape(p.x, p.y, shapes[i], 'whiteboard')) return shapes[i].id;
  return null;
}

/** Adds a callout at p and selects it; its id. */
export function placeCallout(store: ItemStore, p: Point, defaults: CalloutDefaultsLike): string {
  const id = store.addShape(createCalloutItem(p, defaults, store.getState().shapes));
  store.selectMultiple([]);
  store.selectShape(id);
  return id;
}
