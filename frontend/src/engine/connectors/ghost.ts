import type { PortSide, ShapeItem } from '../model';
import { PORT_VECTORS } from '../geometry/portDirection';
import { theme } from '../../theme/tokens';

export const GHOST_ID = 'port-hover-ghost';
const GHOST_GAP_MIN = 60;
const GHOST_GAP_MAX = 120;
const GHOST_GAP_SHARE = 0.6;
const SQUARE_GHOST_KINDS = new Set(['circle', 'polygon', 'triangle']);
export const GHOST_GREY = theme.color.faint;

/** The dashed outline of the copy that Alt+Arrow would make in front of a port. */
export function buildPortHoverGhost(shape: ShapeItem, direction: PortSide): ShapeItem {
  const m = Math.min(shape.width, shape.height);
  const gap = Math.max(GHOST_GAP_MIN, Math.min(GHOST_GAP_MAX, GHOST_GAP_SHARE * m));
  const square = SQUARE_GHOST_KINDS.has(shape.type);
  const width = square ? m : shape.width;
  const height = square ? m : shape.height;
  const v = PORT_VECTORS[direction];
  const cx = shape.x + shape.width / 2 + v.x * (shape.width / 2 + gap + width / 2);
  const cy = shape.y + shape.height / 2 + v.y * (shape.height / 2 + gap + height / 2);
  return {
    id: GHOST_ID,
    type: shape.type,
    zIndex: 0,
    x: cx - width / 2,
    y: cy - height / 2,
    width,
    height,
    rotation: 0,
    opacity: 100,
    fill: { type: 'transparent', color: '#FFFFFF' },
    border: {
      width: 2,
      type: 'dashed',
      roundness: shape.border?.roundness ?? 0,
      fill: { type: 'solid', color: GHOST_GREY },
    },
  };
}
