// Connectors that follow their shapes, and callout numbering.
import type { ArrowStroke, ShapeItem } from '../model';
import { renumberCallouts } from './callouts';
import { isAttachedTo } from './connectorLinks';
import type { ItemStoreCore } from './itemStore';

export const getConnectedArrows = (core: ItemStoreCore, shapeId: string): ArrowStroke[] =>
  core.getState().arrowStrokes.filter((arrow) => isAttachedTo(arrow, shapeId));

/**
 * Re-routes the connectors attached to `shapeId` against the shapes (with `updatedShape` in place
 * of the stored one when given). No undo step: callers record once when their gesture ends.
 */
export function updateConnectedArrows(core: ItemStoreCore, shapeId: string, updatedShape?: ShapeItem): void {
  const reattach = core.options.reattachConnector;
  if (!reattach) return;
  const state = core.getState();
  const shapes = updatedShape
    ? state.shapes.map((shape) => (shape.id === shapeId ? updatedShape : shape))
    : state.shapes;
  let arrows: ArrowStroke[] | null = null;
  state.arrowStrokes.forEach((arrow, i) => {
    if (!isAttachedTo(arrow, shapeId)) return;
    const changes = reattach(arrow, shapes);
    if (!changes) return;
    arrows ??= state.arrowStrokes.slice();
    arrows[i] = { ...arrow, ...changes };
  });
  if (arrows) core.change({ arrowStrokes: arrows }, 'skip');
}

/** Numbers the number callouts from `start`; one step, and only when a number changed. */
export function resetCalloutNumbering(core: ItemStoreCore, start = 1): void {
  const { shapes } = core.getState();
  const renumbered = renumberCallouts(shapes, start);
  if (renumbered !== shapes) core.change({ shapes: renumbered }, 'record');
}
