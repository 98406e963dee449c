import type { ArrowStroke } from '../model';

/** The arrow without its link to `end`'s shape; the connector keeps its position. */
function detachEnd(arrow: ArrowStroke, end: 'source' | 'target'): ArrowStroke {
  if (end === 'source') {
    const { sourceShapeId: _id, sourcePort: _port, ...rest } = arrow;
    return rest;
  }
  const { targetShapeId: _id, targetPort: _port, ...rest } = arrow;
  return rest;
}

/**
 * Frees every connector end attached to one of `removedShapeIds`. Arrows that are not attached to
 * a removed shape keep their identity; the same list comes back when nothing is attached.
 */
export function detachConnectors(
  arrows: readonly ArrowStroke[],
  removedShapeIds: ReadonlySet<string>,
): readonly ArrowStroke[] {
  if (removedShapeIds.size === 0) return arrows;
  let result: ArrowStroke[] | null = null;
  arrows.forEach((arrow, i) => {
    let next = arrow;
    if (next.sourceShapeId !== undefined && removedShapeIds.has(next.sourceShapeId)) next = detachEnd(next, 'source');
    if (next.targetShapeId !== undefined && removedShapeIds.has(next.targetShapeId)) next = detachEnd(next, 'target');
    if (next === arrow) return;
    result ??= arrows.slice();
    result[i] = next;
  });
  return result ?? arrows;
}

export const isAttachedTo = (arrow: ArrowStroke, shapeId: string): boolean =>
  arrow.sourceShapeId === shapeId || arrow.targetShapeId === shapeId;
