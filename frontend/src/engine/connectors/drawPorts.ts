import type { PortSide, ShapeItem } from '../model';
import { PORT_VECTORS } from '../geometry/portDirection';
import { portIndicator } from './portHit';
import { getShapePorts } from './ports';

// Sizes in screen pixels; the drawing divides them by the view scale.
const ACTIVE_RADIUS_PX = 12;
const IDLE_RADIUS_PX = 7;
const BLUE = '#2897DC';
const ACTIVE_RING = '#0561A6';
const ACTIVE_RING_PX = 4;
const ACTIVE_SHADOW = 'rgba(40, 151, 220, 0.3)';
const ACTIVE_SHADOW_BLUR_PX = 6;
const HOVER_SHADOW = 'rgba(0, 0, 0, 0.2)';
const HOVER_SHADOW_BLUR_PX = 5;
const HOVER_SHADOW_DROP_PX = 1;
const ARROW_WIDTH_PX = 2;
const IDLE_FILL = '#EDEDED';
const IDLE_RING = '#B3B3B3';
const IDLE_RING_PX = 2;
const IDLE_SHADOW = 'rgba(0, 0, 0, 0.1)';
const IDLE_SHADOW_BLUR_PX = 3;

/**
 * The port indicators of a shape: the highlighted one as a blue disc (ringed while a connector
 * is being drawn to it, else with an outward arrow), the others as small grey discs.
 */
export function drawShapePorts(
  ctx: CanvasRenderingContext2D,
  shape: ShapeItem,
  s: number,
  highlighted: PortSide | null,
  active: boolean,
  hideIdle: boolean,
): void {
  for (const port of getShapePorts(shape, 'whiteboard')) {
    const at = portIndicator(port, s);
    ctx.save();
    ctx.setLineDash([]);
    if (port.direction === highlighted) {
      const r = ACTIVE_RADIUS_PX / s;
      ctx.beginPath();
      ctx.arc(at.x, at.y, r, 0, Math.PI * 2);
      ctx.fillStyle = BLUE;
      if (active) {
        ctx.shadowColor = ACTIVE_SHADOW;
        ctx.shadowBlur = ACTIVE_SHADOW_BLUR_PX / s;
        ctx.fill();
        ctx.strokeStyle = ACTIVE_RING;
        ctx.lineWidth = ACTIVE_RING_PX / s;
        ctx.stroke();
      } else {
        ctx.shadowColor = HOVER_SHADOW;
        ctx.shadowBlur = HOVER_SHADOW_BLUR_PX / s;
        ctx.shadowOffsetY = HOVER_SHADOW_DROP_PX / s;
        ctx.fill();
        ctx.shadowColor = 'transparent';
        const v = PORT_VECTORS[port.direction];
        ctx.translate(at.x, at.y);
        ctx.rotate(Math.atan2(v.y, v.x));
        ctx.strokeStyle = '#FFFFFF';
        ctx.lineWidth = ARROW_WIDTH_PX / s;
        ctx.lineCap = 'round';
        ctx.lineJoin = 'round';
        ctx.beginPath();
        ctx.moveTo(-0.45 * r, 0);
        ctx.lineTo(0.35 * r, 0);
        ctx.moveTo(0.1 * r, -0.35 * r);
        ctx.lineTo(0.5 * r, 0);
        ctx.lineTo(0.1 * r, 0.35 * r);
        ctx.stroke();
      }
    } else if (!hideIdle) {
      ctx.beginPath();
      ctx.arc(at.x, at.y, IDLE_RADIUS_PX / s, 0, Math.PI * 2);
      ctx.fillStyle = IDLE_FILL;
      ctx.shadowColor = IDLE_SHADOW;
      ctx.shadowBlur = IDLE_SHADOW_BLUR_PX / s;
      ctx.fill();
      ctx.strokeStyle = IDLE_RING;
      ctx.lineWidth = IDLE_RING_PX / s;
      ctx.stroke();
    }
    ctx.restore();
  }
}
