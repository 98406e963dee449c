// The port-hover ghost on the interaction canvas: the copy Alt+Arrow would make, a guide to it and the key hint.
import { isApple } from '../../core';
import { buildPortHoverGhost, GHOST_GREY } from '../connectors/ghost';
import { getPortOf } from '../connectors/ports';
import { OPPOSITE_PORT } from '../geometry/portDirection';
import type { PortSide, ShapeItem } from '../model';
import { drawShape } from './shape';

const GHOST_ALPHA = 0.5;
const GUIDE_WIDTH = 3;
const GUIDE_DASH = [6, 4];
const GUIDE_HEAD_LENGTH = 7;
const GUIDE_HEAD_SPREAD = Math.PI / 5;
const HINT_FONT = "13px -apple-system, BlinkMacSystemFont, 'Segoe UI', sans-serif";
const HINT_DROP = 18;

/** The ghost with a dashed guide from the port and the Alt+Arrow hint below it (item units). */
export function drawPortHoverGhost(
  ctx: CanvasRenderingContext2D,
  shape: ShapeItem,
  direction: PortSide,
  apple: boolean = isApple(),
): void {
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
    ctx.moveTo(
      to.x - GUIDE_HEAD_LENGTH * Math.cos(theta - GUIDE_HEAD_SPREAD),
      to.y - GUIDE_HEAD_LENGTH * Math.sin(theta - GUIDE_HEAD_SPREAD),
    );
    ctx.lineTo(to.x, to.y);
    ctx.lineTo(
      to.x - GUIDE_HEAD_LENGTH * Math.cos(theta + GUIDE_HEAD_SPREAD),
      to.y - GUIDE_HEAD_LENGTH * Math.sin(theta + GUIDE_HEAD_SPREAD),
    );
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
