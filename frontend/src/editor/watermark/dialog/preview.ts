// The dialog's preview: a soft backdrop with the working settings' pattern over it.
import { drawWatermark } from '../draw';
import type { WatermarkSettings } from '../settings';

export const PREVIEW_WIDTH = 500;
export const PREVIEW_HEIGHT = 700;

export function drawWatermarkPreview(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  settings: WatermarkSettings,
): void {
  ctx.clearRect(0, 0, width, height);
  const wash = ctx.createLinearGradient(0, 0, width, height);
  wash.addColorStop(0, '#F2EAEC');
  wash.addColorStop(0.5, '#EAF1F4');
  wash.addColorStop(1, '#EFF1E8');
  ctx.fillStyle = wash;
  ctx.fillRect(0, 0, width, height);
  const shade = ctx.createRadialGradient(
    width / 2,
    height / 2,
    0.2 * Math.min(width, height),
    width / 2,
    height / 2,
    0.7 * Math.max(width, height),
  );
  shade.addColorStop(0, 'rgba(255,255,255,0)');
  shade.addColorStop(1, 'rgba(0,0,0,0.06)');
  ctx.fillStyle = shade;
  ctx.fillRect(0, 0, width, height);
  drawWatermark(ctx, width, height, settings);
}
