export { PORT_ORDER, PORT_VECTORS, OPPOSITE_PORT, directionOfVector, isHorizontal } from '../geometry/portDirection';
export { getShapePorts, getPortOf, type Port } from './ports';
export {
  getPortAt,
  findNearestPort,
  findSmartTarget,
  isNearShapeEdge,
  nearestPortOf,
  portIndicator,
  PORT_HIT_RADIUS_PX,
  PORT_INDICATOR_OFFSET_PX,
  type PortOnShape,
} from './portHit';
export { reattachConnector, isAttachedTo, type ConnectorPatch } from './reattach';
export { computeElbowRoute, ELBOW_STUB } from '../geometry/elbow';
export { buildPortHoverGhost, GHOST_ID } from './ghost';
export {
  entrySide,
  quickShapeSize,
  placeByPort,
  buildQuickShape,
  QUICK_SHAPE_KINDS,
  QUICK_CONNECT_DISTANCE,
  type QuickShapeKind,
} from './quickShape';
export {
  connectorRecord,
  resolvePortHover,
  planAltArrow,
  planConnectorRelease,
  QUICK_CLICK_MS,
  QUICK_CLICK_RADIUS_PX,
  QUICK_CLICK_RADIUS_UNITS,
  SNAP_RADIUS_PX,
  MIN_CONNECTOR_LENGTH,
  FREE_END_PICK_PX,
  HOVER_EDGE_PX,
  type ReleasePlan,
  type AltArrowPlan,
  type PortHover,
  type NewConnector,
} from './gestures';
export { QuickShapePopup, type QuickShapePopupState } from './QuickShapePopup';
