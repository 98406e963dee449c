import type { Surface } from '../hit/surface';
import type { ArrowStroke, ShapeItem } from '../model';
import { nearestPortOf } from './portHit';
import { getPortOf } from './ports';

type ConnectorFields = Pick<
  ArrowStroke,
  'startX' | 'startY' | 'endX' | 'endY' | 'sourceShapeId' | 'sourcePort' | 'targetShapeId' | 'targetPort'
>;
/** A patch is built up field by field before it is merged into a new arrow record. */
export type ConnectorPatch = { -readonly [K in keyof ConnectorFields]?: ConnectorFields[K] };

type End = 'source' | 'target';

function reattachEnd(
  arrow: ArrowStroke,
  end: End,
  shapesById: ReadonlyMap<string, ShapeItem>,
  nearest: boolean,
  reference: { x: number; y: number },
  surface: Surface,
): ConnectorPatch {
  const id = end === 'source' ? arrow.sourceShapeId : arrow.targetShapeId;
  if (!id) return {};
  const idKey = end === 'source' ? 'sourceShapeId' : 'targetShapeId';
  const portKey = end === 'source' ? 'sourcePort' : 'targetPort';
  const xKey = end === 'source' ? 'startX' : 'endX';
  const yKey = end === 'source' ? 'startY' : 'endY';
  const shape = shapesById.get(id);
  if (!shape) return { [idKey]: undefined, [portKey]: undefined };
  const currentPort = arrow[portKey];
  const port = nearest
    ? nearestPortOf(shape, reference.x, reference.y, surface)
    : currentPort
      ? getPortOf(shape, currentPort, surface)
      : undefined;
  if (!port) return {};
  const patch: ConnectorPatch = {};
  if (port.x !== arrow[xKey] || port.y !== arrow[yKey]) {
    patch[xKey] = port.x;
    patch[yKey] = port.y;
  }
  if (nearest && port.direction !== currentPort) patch[portKey] = port.direction;
  return patch;
}

/**
 * Moves a connector's attached ends onto their ports (fixed mode) or onto the port nearest the
 * other end (nearest mode); ends whose shape is gone come loose. Null when nothing changes.
 */
export function reattachConnector(
  arrow: ArrowStroke,
  shapes: readonly ShapeItem[] | ReadonlyMap<string, ShapeItem>,
  nearest = false,
  surface: Surface = 'whiteboard',
): ConnectorPatch | null {
  const byId = shapes instanceof Map ? shapes : new Map((shapes as readonly ShapeItem[]).map((s) => [s.id, s]));
  const source = reattachEnd(arrow, 'source', byId, nearest, { x: arrow.endX, y: arrow.endY }, surface);
  const start = { x: source.startX ?? arrow.startX, y: source.startY ?? arrow.startY };
  const target = reattachEnd(arrow, 'target', byId, nearest, start, surface);
  const patch = { ...source, ...target };
  return Object.keys(patch).length > 0 ? patch : null;
}

/** Whether a connector is attached at either end to the shape. */
export const isAttachedTo = (arrow: ArrowStroke, shapeId: string): boolean =>
  arrow.sourceShapeId === shapeId || arrow.targetShapeId === shapeId;
