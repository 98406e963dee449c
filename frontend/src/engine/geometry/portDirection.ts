import type { Point } from '../geometry/vec';
import type { PortSide } from '../model';

export const PORT_ORDER: readonly PortSide[] = ['n', 's', 'e', 'w'];

export const PORT_VECTORS: Readonly<Record<PortSide, Point>> = {
  n: { x: 0, y: -1 },
  s: { x: 0, y: 1 },
  e: { x: 1, y: 0 },
  w: { x: -1, y: 0 },
};

export const OPPOSITE_PORT: Readonly<Record<PortSide, PortSide>> = { n: 's', s: 'n', e: 'w', w: 'e' };

export const isHorizontal = (side: PortSide): boolean => side === 'e' || side === 'w';

/** Names a vector by its dominant axis. */
export function directionOfVector(x: number, y: number): PortSide {
  if (Math.abs(x) >= Math.abs(y)) return x >= 0 ? 'e' : 'w';
  return y >= 0 ? 's' : 'n';
}
