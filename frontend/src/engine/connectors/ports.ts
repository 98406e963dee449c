import { rotatePoint, DEG_TO_RAD, type Point } from '../geometry/vec';
import type { PortSide, ShapeItem } from '../model';
import type { Surface } from '../hit/surface';
import { directionOfVector, OPPOSITE_PORT, PORT_ORDER, PORT_VECTORS } from '../geometry/portDirection';

export interface Port {
  /** The side the port faces after the shape's rotation. */
  direction: PortSide;
  x: number;
  y: number;
}

const COS_30 = Math.cos(Math.PI / 6);
/** A triangle's side ports sit halfway between its centre line and its base corners. */
const TRIANGLE_SIDE_SHARE = 0.25;

type ShapeBox = Pick<ShapeItem, 'type' | 'x' | 'y' | 'width' | 'height' | 'rotation'>;

/** Horizontal offset of the e and w ports from the centre, as a share of the width. */
function sideShare(type: string, surface: Surface): number {
  if (type === 'triangle') return TRIANGLE_SIDE_SHARE;
  // The whiteboard keeps its hexagon ports where the port discs are drawn.
  if (type === 'polygon' && surface === 'whiteboard') return COS_30 / 2;
  return 0.5;
}

/**
 * The four ports of a shape in the order n, s, e, w, turned with the shape about its centre
 * (where it is drawn turned) on every surface.
 */
export function getShapePorts(shape: ShapeBox, surface: Surface = 'whiteboard'): Port[] {
  const centre = { x: shape.x + shape.width / 2, y: shape.y + shape.height / 2 };
  const side = sideShare(shape.type, surface) * shape.width;
  const offsets: Record<PortSide, Point> = {
    n: { x: 0, y: -shape.height / 2 },
    s: { x: 0, y: shape.height / 2 },
    e: { x: side, y: 0 },
    w: { x: -side, y: 0 },
  };
  const rotation = shape.rotation || 0;
  const a = rotation * DEG_TO_RAD;
  return PORT_ORDER.map((name) => {
    const at = rotatePoint({ x: centre.x + offsets[name].x, y: centre.y + offsets[name].y }, centre, rotation);
    const v = PORT_VECTORS[name];
    const turned = rotation
      ? directionOfVector(v.x * Math.cos(a) - v.y * Math.sin(a), v.x * Math.sin(a) + v.y * Math.cos(a))
      : name;
    return { direction: turned, x: at.x, y: at.y };
  });
}

/** The port that faces `direction` after rotation, if any does. */
export function getPortOf(shape: ShapeBox, direction: PortSide, surface: Surface = 'whiteboard'): Port | undefined {
  return getShapePorts(shape, surface).find((p) => p.direction === direction);
}

export { OPPOSITE_PORT, PORT_VECTORS };
