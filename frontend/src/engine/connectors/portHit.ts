import type { Surface } from '../hit/surface';
import type { PortSide, ShapeItem } from '../model';
import { isHorizontal, OPPOSITE_PORT, PORT_VECTORS } from '../geometry/portDirection';
import { getPortOf, getShapePorts, type Port } from './ports';

// Sizes in screen pixels; divided by the view scale they become item units.
/** A port's indicator disc sits this far outside the port. */
export const PORT_INDICATOR_OFFSET_PX = 20.5;
/** How near the pointer must come to a port's indicator. */
export const PORT_HIT_RADIUS_PX: Readonly<Record<Surface, number>> = { editor: 50, whiteboard: 20 };
/** How far across counts against a smart target, per unit along. */
const SMART_TARGET_ACROSS_WEIGHT = 0.35;

export function portIndicator(port: Port, s: number): { x: number; y: number } {
  const v = PORT_VECTORS[port.direction];
  const d = PORT_INDICATOR_OFFSET_PX / s;
  return { x: port.x + v.x * d, y: port.y + v.y * d };
}

/** The port whose indicator lies under the point, nearest first. */
export function getPortAt(x: number, y: number, shape: ShapeItem, s: number, surface: Surface): Port | null {
  const radius = PORT_HIT_RADIUS_PX[surface] / s;
  let best: Port | null = null;
  let bestDistance = Infinity;
  for (const port of getShapePorts(shape, surface)) {
    const at = portIndicator(port, s);
    const d = Math.hypot(x - at.x, y - at.y);
    if (d <= radius && d < bestDistance) {
      best = port;
      bestDistance = d;
    }
  }
  return best;
}

export interface PortOnShape {
  port: Port;
  shape: ShapeItem;
}

/** The nearest port within `radius` of any shape but the excluded one. */
export function findNearestPort(
  x: number,
  y: number,
  shapes: readonly ShapeItem[],
  excludedId: string | null,
  radius: number,
  surface: Surface,
): PortOnShape | null {
  let best: PortOnShape | null = null;
  let bestDistance = Infinity;
  for (const shape of shapes) {
    if (shape.id === excludedId) continue;
    for (const port of getShapePorts(shape, surface)) {
      const d = Math.hypot(x - port.x, y - port.y);
      if (d <= radius && d < bestDistance) {
        best = { port, shape };
        bestDistance = d;
      }
    }
  }
  return best;
}

/** The shape lying best in front of a port: little distance along, less across. */
export function findSmartTarget(
  shape: ShapeItem,
  direction: PortSide,
  shapes: readonly ShapeItem[],
  surface: Surface,
): PortOnShape | null {
  const from = getPortOf(shape, direction, surface);
  if (!from) return null;
  const v = PORT_VECTORS[direction];
  const wanted = OPPOSITE_PORT[direction];
  let best: PortOnShape | null = null;
  let bestScore = Infinity;
  for (const other of shapes) {
    if (other.id === shape.id) continue;
    const cx = other.x + other.width / 2;
    const cy = other.y + other.height / 2;
    const along = (cx - from.x) * v.x + (cy - from.y) * v.y;
    if (along <= 0) continue;
    const across = isHorizontal(direction) ? Math.abs(cy - from.y) : Math.abs(cx - from.x);
    const port = getPortOf(other, wanted, surface);
    if (!port) continue;
    const score = along + SMART_TARGET_ACROSS_WEIGHT * across;
    if (score < bestScore) {
      best = { port, shape: other };
      bestScore = score;
    }
  }
  return best;
}

/** Inside the shape's box (edges inclusive) and closer than t to one of its sides. */
export function isNearShapeEdge(x: number, y: number, shape: ShapeItem, t: number): boolean {
  const { x: left, y: top, width: w, height: h } = shape;
  if (x < left || x > left + w || y < top || y > top + h) return false;
  return x - left < t || left + w - x < t || y - top < t || top + h - y < t;
}

/** The port of the shape nearest to a point. */
export function nearestPortOf(shape: ShapeItem, x: number, y: number, surface: Surface): Port {
  let best = getShapePorts(shape, surface)[0];
  let bestDistance = Infinity;
  for (const port of getShapePorts(shape, surface)) {
    const d = Math.hypot(x - port.x, y - port.y);
    if (d < bestDistance) {
      best = port;
      bestDistance = d;
    }
  }
  return best;
}
