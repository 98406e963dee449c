import type { Surface } from '../hit/surface';
import { connectorDefaults, type ArrowStroke, type PortSide, type ShapeItem, type ShapeStyle } from '../model';
import { OPPOSITE_PORT, PORT_VECTORS } from '../geometry/portDirection';
import { buildPortHoverGhost } from './ghost';
import { findSmartTarget, getPortAt, isNearShapeEdge, nearestPortOf, type PortOnShape } from './portHit';
import { getPortOf, type Port } from './ports';
import { buildQuickShape, QUICK_CONNECT_DISTANCE } from './quickShape';

/** A press and release on a port within this time is a quick click. */
export const QUICK_CLICK_MS = 300;
/** Editor and overlay: a quick click may wander this many screen pixels. */
export const QUICK_CLICK_RADIUS_PX = 50;
/** Whiteboard: a quick click may wander this many item units. */
export const QUICK_CLICK_RADIUS_UNITS = 10;
/** A dragged connector end snaps to ports this near, in screen pixels. */
export const SNAP_RADIUS_PX = 30;
/** Connectors shorter than this, in item units, are not created. */
export const MIN_CONNECTOR_LENGTH = 10;
/** A double click this near a free connector end opens the quick-shape popup, screen pixels. */
export const FREE_END_PICK_PX = 40;
/** Hovering this near a shape's side picks its nearest port, screen pixels. */
export const HOVER_EDGE_PX = 20;

export type NewConnector = Omit<ArrowStroke, 'id' | 'zIndex'>;

/** An elbow connector with the connector look, attached where shape ids are given. */
export function connectorRecord(
  from: { x: number; y: number; shapeId?: string; port?: PortSide },
  to: { x: number; y: number; shapeId?: string; port?: PortSide },
): NewConnector {
  return {
    type: 'arrow',
    startX: from.x,
    startY: from.y,
    endX: to.x,
    endY: to.y,
    ...connectorDefaults,
    routeType: 'elbow',
    ...(from.shapeId ? { sourceShapeId: from.shapeId, sourcePort: from.port } : {}),
    ...(to.shapeId ? { targetShapeId: to.shapeId, targetPort: to.port } : {}),
  };
}

export interface PortHover {
  shapeId: string;
  direction: PortSide | null;
  /** True when the pointer is on a port indicator (crosshair cursor). */
  onPort: boolean;
}

/**
 * What the pointer hovers: a port indicator of any shape but callouts, else the shape under the
 * pointer (its idle ports show) with the nearest port when the pointer is near its sides.
 */
export function resolvePortHover(
  x: number,
  y: number,
  shapes: readonly ShapeItem[],
  s: number,
  surface: Surface,
  shapeUnderPointer: ShapeItem | null,
): PortHover | null {
  for (const shape of shapes) {
    if (shape.type === 'callout') continue;
    const port = getPortAt(x, y, shape, s, surface);
    if (port) return { shapeId: shape.id, direction: port.direction, onPort: true };
  }
  if (!shapeUnderPointer || shapeUnderPointer.type === 'callout') return null;
  const near = isNearShapeEdge(x, y, shapeUnderPointer, HOVER_EDGE_PX / s);
  return {
    shapeId: shapeUnderPointer.id,
    direction: near ? nearestPortOf(shapeUnderPointer, x, y, surface).direction : null,
    onPort: false,
  };
}

export interface ConnectorPress {
  time: number;
  x: number;
  y: number;
  shape: ShapeItem;
  direction: PortSide;
}

/** The Alt+Arrow result: connect to the shape in front, or to a copy of the shape at the ghost. */
export type AltArrowPlan =
  | { kind: 'connect'; connector: NewConnector; selectId: string }
  | {
      kind: 'copy';
      shape: Omit<ShapeItem, 'id' | 'zIndex'>;
      connectTo: PortSide;
      connector: (copyId: string, copyPort: Port) => NewConnector;
    };

export function planAltArrow(
  shape: ShapeItem,
  direction: PortSide,
  shapes: readonly ShapeItem[],
  surface: Surface,
): AltArrowPlan | null {
  const from = getPortOf(shape, direction, surface);
  if (!from) return null;
  const source = { x: from.x, y: from.y, shapeId: shape.id, port: from.direction };
  const target = findSmartTarget(shape, direction, shapes, surface);
  if (target) {
    return {
      kind: 'connect',
      connector: connectorRecord(source, {
        x: target.port.x,
        y: target.port.y,
        shapeId: target.shape.id,
        port: target.port.direction,
      }),
      selectId: target.shape.id,
    };
  }
  const ghost = buildPortHoverGhost(shape, direction);
  const {
    id: _ghostId,
    zIndex: _ghostZ,
    ...copy
  } = { ...shape, x: ghost.x, y: ghost.y, width: ghost.width, height: ghost.height, rotation: 0 };
  return {
    kind: 'copy',
    shape: copy,
    connectTo: OPPOSITE_PORT[direction],
    connector: (copyId, copyPort) =>
      connectorRecord(source, { x: copyPort.x, y: copyPort.y, shapeId: copyId, port: copyPort.direction }),
  };
}

export type ReleasePlan =
  | { kind: 'none' }
  /** A connector to an existing shape; select it. */
  | { kind: 'connect'; connector: NewConnector; selectId: string }
  /** Editor quick click: a connector 130 units out and a new shape at its end, attached at `side`. */
  | { kind: 'connect-new-shape'; connector: NewConnector; shape: Omit<ShapeItem, 'id' | 'zIndex'>; side: PortSide }
  /** Whiteboard quick click with nothing in front: perform the Alt+Arrow action. */
  | { kind: 'alt-arrow' }
  /** A connector from the port; with a free end the quick-shape popup opens there. */
  | { kind: 'connector'; connector: NewConnector; openPopup: boolean };

export interface ReleaseInput {
  press: ConnectorPress;
  release: { time: number; x: number; y: number };
  snap: PortOnShape | null;
  shapes: readonly ShapeItem[];
  s: number;
  surface: Surface;
  shapeDefaults: ShapeStyle;
}

/** What releasing a connector that was started on a port creates. */
export function planConnectorRelease(input: ReleaseInput): ReleasePlan {
  const { press, release, snap, shapes, s, surface } = input;
  const from = getPortOf(press.shape, press.direction, surface) ?? {
    x: press.x,
    y: press.y,
    direction: press.direction,
  };
  const source = { x: from.x, y: from.y, shapeId: press.shape.id, port: press.direction };
  const moved = Math.hypot(release.x - press.x, release.y - press.y);
  const quickReach = surface === 'editor' ? QUICK_CLICK_RADIUS_PX / s : QUICK_CLICK_RADIUS_UNITS;
  if (release.time - press.time < QUICK_CLICK_MS && moved <= quickReach) {
    const target = findSmartTarget(press.shape, press.direction, shapes, surface);
    if (target) {
      return {
        kind: 'connect',
        connector: connectorRecord(source, {
          x: target.port.x,
          y: target.port.y,
          shapeId: target.shape.id,
          port: target.port.direction,
        }),
        selectId: target.shape.id,
      };
    }
    if (surface === 'whiteboard') return { kind: 'alt-arrow' };
    const v = PORT_VECTORS[press.direction];
    const end = { x: from.x + v.x * QUICK_CONNECT_DISTANCE, y: from.y + v.y * QUICK_CONNECT_DISTANCE };
    const { shape, side } = buildQuickShape(input.shapeDefaults, 'rectangle', press.shape, from, end, surface);
    return { kind: 'connect-new-shape', connector: connectorRecord(source, { ...end, port: side }), shape, side };
  }
  let end: { x: number; y: number; shapeId?: string; port?: PortSide } = { x: release.x, y: release.y };
  if (snap) {
    end = { x: snap.port.x, y: snap.port.y, shapeId: snap.shape.id, port: snap.port.direction };
  } else if (surface === 'whiteboard' && Math.hypot(release.x - from.x, release.y - from.y) < MIN_CONNECTOR_LENGTH) {
    const target = findSmartTarget(press.shape, press.direction, shapes, surface);
    if (target) end = { x: target.port.x, y: target.port.y, shapeId: target.shape.id, port: target.port.direction };
  }
  if (Math.hypot(end.x - from.x, end.y - from.y) < MIN_CONNECTOR_LENGTH) return { kind: 'none' };
  return { kind: 'connector', connector: connectorRecord(source, end), openPopup: !end.shapeId };
}
