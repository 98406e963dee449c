// What a connector drawn from a port, Alt with an arrow key, and the quick-shape popup create.
import { planAltArrow, planConnectorRelease, type ConnectorPress } from '../connectors/gestures';
import type { PortOnShape } from '../connectors/portHit';
import { getPortOf } from '../connectors/ports';
import { buildQuickShape } from '../connectors/quickShape';
import type { Point } from '../geometry/vec';
import type { PortSide, ShapeItem } from '../model';
import type { GestureHost } from './host';

export function finishConnector(c: GestureHost, press: ConnectorPress, end: Point, snap: PortOnShape | null): void {
  const store = c.store;
  const state = store.getState();
  // A source shape undone away mid-drag leaves nothing to connect from.
  if (!state.shapes.some((s) => s.id === press.shape.id)) return;
  const plan = planConnectorRelease({
    press,
    release: { time: c.options.now?.() ?? Date.now(), ...end },
    snap,
    shapes: state.shapes,
    s: c.scale,
    surface: c.options.surface,
    shapeDefaults: state.defaults,
  });
  if (plan.kind === 'none') return;
  if (plan.kind === 'alt-arrow') return void altArrow(c, press.shape, press.direction);
  if (plan.kind === 'connect') {
    logConnector(c, store.addArrowStroke(plan.connector), press.shape.id);
    const target = store.getState().shapes.find((s) => s.id === plan.selectId);
    if (target) store.selectShape(target.id);
    return;
  }
  if (plan.kind === 'connect-new-shape') {
    const shapeId = store.addShape(plan.shape);
    const port = getPortOf(
      store.getState().shapes.find((s) => s.id === shapeId)!,
      plan.side,
      c.options.surface,
    );
    logConnector(
      c,
      store.addArrowStroke({
        ...plan.connector,
        targetShapeId: shapeId,
        targetPort: plan.side,
        ...(port ? { endX: port.x, endY: port.y } : {}),
      }),
      press.shape.id,
    );
    store.selectShape(shapeId);
    return;
  }
  const id = store.addArrowStroke(plan.connector);
  logConnector(c, id, press.shape.id);
  if (plan.openPopup) {
    const screen = c.toClient({ x: plan.connector.endX, y: plan.connector.endY });
    c.quickShape = {
      x: plan.connector.endX,
      y: plan.connector.endY,
      displayX: screen.x,
      displayY: screen.y,
      arrowId: id,
    };
  }
}

/** The editor and overlay keep a log line of every connector they create; the whiteboard does not. */
function logConnector(c: GestureHost, id: string, sourceId: string): void {
  if (c.options.surface === 'editor') c.options.log?.(`Connector arrow created (ID: ${id}) from ${sourceId}`);
}

/** Connects a hovered port to the shape in front of it, or to a new copy of its shape. */
export function altArrow(c: GestureHost, shape: ShapeItem, direction: PortSide): void {
  const store = c.store;
  const plan = planAltArrow(shape, direction, store.getState().shapes, c.options.surface);
  if (!plan) return;
  if (plan.kind === 'connect') {
    logConnector(c, store.addArrowStroke(plan.connector), shape.id);
    store.selectShape(plan.selectId);
    return;
  }
  const copyId = store.addShape(plan.shape);
  const copy = store.getState().shapes.find((s) => s.id === copyId)!;
  const port = getPortOf(copy, plan.connectTo, c.options.surface);
  if (port) logConnector(c, store.addArrowStroke(plan.connector(copyId, port)), shape.id);
  store.selectShape(copyId);
}

/**
 * The quick-shape popup's choice: a shape whose facing port sits on the arrow's free end, attached
 * at that end (on the whiteboard the arrow becomes an elbow connector). A popup opened at a free
 * start attaches the shape as the source: attaching it as the target would pull the arrow's end
 * back onto its own start and drop whatever the end was attached to.
 */
export function applyQuickShape(c: GestureHost, kind: string): void {
  const popup = c.quickShape;
  c.quickShape = null;
  const store = c.store;
  const state = store.getState();
  const arrow = popup && state.arrowStrokes.find((a) => a.id === popup.arrowId);
  if (!popup || !arrow) return c.notify();
  const atEnd = !arrow.targetShapeId && Math.hypot(arrow.endX - popup.x, arrow.endY - popup.y) < 1e-6;
  const atStart = !atEnd && !arrow.sourceShapeId;
  if (!atEnd && !atStart) return c.notify();
  // The new shape faces the other end, and takes the size of the shape attached there.
  const from = atEnd ? { x: arrow.startX, y: arrow.startY } : { x: arrow.endX, y: arrow.endY };
  const source = state.shapes.find((sh) => sh.id === (atEnd ? arrow.sourceShapeId : arrow.targetShapeId)) ?? null;
  const { shape, side } = buildQuickShape(state.defaults, kind, source, from, popup, c.options.surface);
  const route = c.options.surface === 'whiteboard' ? { routeType: 'elbow' as const } : {};
  const shapeId = store.asOneStep(() => {
    const id = store.addShape(shape);
    const link = atEnd
      ? { endX: popup.x, endY: popup.y, targetShapeId: id, targetPort: side }
      : { startX: popup.x, startY: popup.y, sourceShapeId: id, sourcePort: side };
    store.updateArrowStroke(arrow.id, { ...route, ...link }, 'record');
    return id;
  });
  store.selectShape(shapeId);
  c.notify();
}
