import type { PortSide, ShapeItem } from '../model';
import { PORT_VECTORS } from '../geometry/portDirection';
import { makeCanvas, type AnyCanvas } from './canvas2d';
import { portIndicator } from '../connectors/portHit';
import { getShapePorts } from '../connectors/ports';
import { theme } from '../../theme/tokens';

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
const IDLE_FILL = theme.color.line;
const IDLE_RING = theme.color.faint;
const IDLE_RING_PX = 2;
const IDLE_SHADOW = 'rgba(0, 0, 0, 0.1)';
const IDLE_SHADOW_BLUR_PX = 3;

/** Device pixels per screen pixel of the context: its transform's scale over the view scale. */
function deviceRatioOf(ctx: CanvasRenderingContext2D, s: number): number {
  const m = ctx.getTransform?.();
  const k = m ? Math.hypot(m.a, m.b) : s;
  return k > 0 && s > 0 ? k / s : 1;
}

interface IdleSprite {
  canvas: AnyCanvas;
  /** Half the sprite's side, in screen pixels. */
  half: number;
  ratio: number;
}

let idleSprite: IdleSprite | null | undefined;

/**
 * The idle indicator drawn once and stamped for every port: while a connector is drawn every
 * shape shows its ports, and a blurred shadow per disc costs a software rasteriser a
 * temporary surface each, several hundred milliseconds a frame on a full board.
 */
function idlePortSprite(ratio: number): IdleSprite | null {
  if (idleSprite !== undefined && (idleSprite === null || idleSprite.ratio === ratio)) return idleSprite;
  const half = IDLE_RADIUS_PX + IDLE_RING_PX / 2 + IDLE_SHADOW_BLUR_PX * 2;
  const side = Math.ceil(half * 2 * ratio);
  const made = makeCanvas(side, side);
  if (!made) {
    idleSprite = null;
    return null;
  }
  const { canvas, ctx } = made;
  const c = side / 2;
  ctx.beginPath();
  ctx.arc(c, c, IDLE_RADIUS_PX * ratio, 0, Math.PI * 2);
  ctx.fillStyle = IDLE_FILL;
  ctx.shadowColor = IDLE_SHADOW;
  // Shadow blur is in device pixels whatever the transform.
  ctx.shadowBlur = IDLE_SHADOW_BLUR_PX * ratio;
  ctx.fill();
  ctx.strokeStyle = IDLE_RING;
  ctx.lineWidth = IDLE_RING_PX * ratio;
  ctx.stroke();
  idleSprite = { canvas, half: side / 2 / ratio, ratio };
  return idleSprite;
}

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
  const sprite = hideIdle ? null : idlePortSprite(deviceRatioOf(ctx, s));
  for (const port of getShapePorts(shape, 'whiteboard')) {
    const at = portIndicator(port, s);
    if (port.direction !== highlighted && sprite) {
      const h = sprite.half / s;
      ctx.drawImage(sprite.canvas, at.x - h, at.y - h, h * 2, h * 2);
      continue;
    }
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
