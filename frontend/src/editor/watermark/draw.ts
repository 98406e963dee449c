// Painting the watermark: the text tiled in a grid, every copy turned about its own centre.
import { canvasDataUrl, decodeImage, imageSize, makeWorkCanvas } from '../canvas';
import {
  DEFAULT_WATERMARK_SETTINGS,
  hasWatermarkText,
  mergeWatermarkSettings,
  type WatermarkSettings,
} from './settings';

/** The grid never steps by less than this, whatever the settings say. */
const MIN_STEP_PX = 1;

/**
 * Tiles the text over (0, 0, width, height) of the context. The grid itself stays upright and
 * is laid from a diagonal before the area, so turned copies still cover the corners.
 */
export function drawWatermark(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  settings: WatermarkSettings,
): void {
  if (!hasWatermarkText(settings)) return;
  if (!(width > 0) || !(height > 0)) return;
  // Callers hand over records from storage and project files; the grid must stay finite.
  const s = mergeWatermarkSettings(settings, DEFAULT_WATERMARK_SETTINGS);
  ctx.save();
  try {
    ctx.font = `${s.size}px ${s.font}`;
    ctx.fillStyle = s.color;
    ctx.globalAlpha = s.opacity / 100;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    const tw = ctx.measureText(s.text).width;
    // Text that measures nothing shows nothing, and would only make the grid dense.
    if (!(tw > 0)) return;
    const stepX = Math.max(MIN_STEP_PX, s.horizontalSpacing + tw);
    const stepY = Math.max(MIN_STEP_PX, s.verticalSpacing + s.size);
    const d = Math.sqrt(width * width + height * height);
    // The grid starts a diagonal before the area; copies whose turned box cannot reach the area
    // are skipped without moving the grid, so dense settings stay cheap.
    const reach = Math.sqrt(tw * tw + s.size * s.size) / 2 + 1;
    const firstX = -d + Math.max(0, Math.floor((d - reach) / stepX)) * stepX;
    const firstY = -d + Math.max(0, Math.floor((d - reach) / stepY)) * stepY;
    const endX = Math.min(width + d, width + reach);
    const endY = Math.min(height + d, height + reach);
    const base = ctx.getTransform();
    const turn = (s.rotation * Math.PI) / 180;
    for (let y = firstY; y < endY; y += stepY) {
      for (let x = firstX; x < endX; x += stepX) {
        if (turn === 0) {
          ctx.fillText(s.text, x, y);
          continue;
        }
        // Setting the transform back is much cheaper than a save and restore per copy.
        ctx.setTransform(base);
        ctx.translate(x, y);
        ctx.rotate(turn);
        ctx.fillText(s.text, 0, 0);
      }
    }
  } finally {
    ctx.restore();
  }
}

/** The image with the pattern baked in where it has pixels; transparent areas stay transparent. */
export async function applyWatermarkToImage(dataUrl: string, settings: WatermarkSettings): Promise<string> {
  const image = await decodeImage(dataUrl, 'Failed to load image');
  const { width, height } = imageSize(image);
  const a = makeWorkCanvas(width, height, 'Failed to get canvas context');
  a.ctx.drawImage(image, 0, 0);
  const b = makeWorkCanvas(width, height, 'Failed to get watermark canvas context');
  drawWatermark(b.ctx, width, height, settings);
  b.ctx.globalCompositeOperation = 'destination-in';
  b.ctx.drawImage(image, 0, 0);
  a.ctx.drawImage(b.canvas, 0, 0);
  return canvasDataUrl(a.canvas);
}
