import type { PortSide, ShapeItem } from '../model';
import { drawShape } from '../render/shape';
import { OPPOSITE_PORT, PORT_VECTORS } from '../geometry/portDirection';
import { getPortOf } from './ports';

export const GHOST_ID = 'port-hover-ghost';
const GHOST_GAP_MIN = 60;
const GHOST_GAP_MAX = 120;
const GHOST_GAP_SHARE = 0.6;
const SQUARE_GHOST_KINDS = new Set(['circle', 'polygon', 'triangle']);
const GHOST_GREY = '#B3B3B3';
const GHOST_ALPHA = 0.5;
const GUIDE_WIDTH = 3;
const GUIDE_DASH = [6, 4];
const GUIDE_HEAD_LENGTH = 7;
const GUIDE_HEAD_SPREAD = Math.PI / 5;
const HINT_FONT = "13px -apple-system, BlinkMacSystemFont, 'Segoe UI', sans-serif";
const HINT_DROP = 18;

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
    border: { width: 2, type: 'dashed', roundness: shape.border?.roundness ?? 0, fill: { type: 'solid', color: GHOST_GREY } },
  };
}

export function isApplePlatform(): boolean {
  if (typeof navigator === 'undefined') return false;
  return /Mac|iPhone|iPod|iPad/.test(navigator.platform ?? '');
}

/** The ghost with a dashed guide from the port and the Alt+Arrow hint below it (item units). */
export function drawPortHoverGhost(ctx: CanvasRenderingContext2D, shape: ShapeItem, direction: PortSide, apple: boolean = isApplePlatform()): void {
  const ghost = buildPortHoverGhost(shape, direction);
  const from = getPortOf(shape, direction);
  const to = getPortOf(ghost, OPPOSITE_PORT[direction]);
  ctx.save();
  ctx.globalAlpha = GHOST_ALPHA;
  if (from && to) {
    ctx.strokeStyle = GHOST_GREY;
    ctx.lineWidth = GUIDE_WIDTH;
    ctx.setLineDash(GUIDE_DASH);
    ctx.beginPath();
    ctx.moveTo(from.x, from.y);
    ctx.lineTo(to.x, to.y);
    ctx.stroke();
    const theta = Math.atan2(to.y - from.y, to.x - from.x);
    ctx.setLineDash([]);
    ctx.beginPath();
    ctx.moveTo(to.x - GUIDE_HEAD_LENGTH * Math.cos(theta - GUIDE_HEAD_SPREAD), to.y - GUIDE_HEAD_LENGTH * Math.sin(theta - GUIDE_HEAD_SPREAD));
    ctx.lineTo(to.x, to.y);
    ctx.lineTo(to.x - GUIDE_HEAD_LENGTH * Math.cos(theta + GUIDE_HEAD_SPREAD), to.y - GUIDE_HEAD_LENGTH * Math.sin(theta + GUIDE_HEAD_SPREAD));
    ctx.stroke();
  }
  drawShape(ctx, ghost);
  ctx.globalAlpha = 1;
  ctx.font = HINT_FONT;
  ctx.fillStyle = GHOST_GREY;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'top';
  ctx.fillText(apple ? 'Press ⌥ →' : 'Press Alt →', ghost.x + ghost.width / 2, ghost.y + ghost.height + HINT_DROP);
  ctx.restore();
}
