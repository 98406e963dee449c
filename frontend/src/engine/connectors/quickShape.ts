import type { Surface } from '../hit/surface';
import { createShapeFromDefaults, type PortSide, type ShapeItem, type ShapeStyle } from '../model';
import { getPortOf } from './ports';

/** A quick click on a port with nothing in front places the new shape's port this far out. */
export const QUICK_CONNECT_DISTANCE = 130;
/** Size of a new shape when the connector's source shape is gone. */
export const FALLBACK_SHAPE_SIZE = 200;
/** Kinds made square when width and height differ by more than this. */
const SQUARE_TOLERANCE = 0.5;
const SQUARE_KINDS = new Set(['circle', 'triangle', 'polygon']);

/** The kinds the quick-shape popup offers, with their labels. */
export const QUICK_SHAPE_KINDS = [
  { type: 'rectangle', label: 'Rectangle' },
  { type: 'circle', label: 'Circle' },
  { type: 'triangle', label: 'Triangle' },
  { type: 'polygon', label: 'Hexagon' },
] as const;
export type QuickShapeKind = (typeof QUICK_SHAPE_KINDS)[number]['type'];

/** The side of a new shape a connector enters, from the direction it travels. */
export function entrySide(from: { x: number; y: number }, to: { x: number; y: number }): PortSide {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  if (Math.abs(dx) > Math.abs(dy)) return dx > 0 ? 'w' : 'e';
  return dy > 0 ? 'n' : 's';
}

/** The size of a shape added at a connector's free end. */
export function quickShapeSize(
  source: Pick<ShapeItem, 'width' | 'height'> | null | undefined,
  kind: string,
): { width: number; height: number } {
  let width = source?.width ?? FALLBACK_SHAPE_SIZE;
  let height = source?.height ?? FALLBACK_SHAPE_SIZE;
  if (SQUARE_KINDS.has(kind) && Math.abs(width - height) > SQUARE_TOLERANCE) width = height = Math.min(width, height);
  return { width, height };
}

/** The top-left corner that puts the unrotated shape's port of `side` on the point. */
export function placeByPort(
  kind: string,
  size: { width: number; height: number },
  side: PortSide,
  point: { x: number; y: number },
  surface: Surface,
): { x: number; y: number } {
  const probe = { type: kind, x: 0, y: 0, width: size.width, height: size.height, rotation: 0 };
  const port = getPortOf(probe, side, surface) as { x: number; y: number };
  return { x: point.x - port.x, y: point.y - port.y };
}

/**
 * The values of a shape that a connector's free end gets: styled by the current shape defaults,
 * its entry port on `point`. The caller adds it and attaches the connector to its `side` port.
 */
export function buildQuickShape(
  defaults: ShapeStyle,
  kind: string,
  source: Pick<ShapeItem, 'width' | 'height'> | null | undefined,
  connectorStart: { x: number; y: number },
  point: { x: number; y: number },
  surface: Surface,
): { shape: Omit<ShapeItem, 'id' | 'zIndex'>; side: PortSide } {
  const size = quickShapeSize(source, kind);
  const side = entrySide(connectorStart, point);
  const at = placeByPort(kind, size, side, point, surface);
  const shape = { ...createShapeFromDefaults(defaults, at.x, at.y, size.width, size.height), type: kind };
  return { shape, side };
}
