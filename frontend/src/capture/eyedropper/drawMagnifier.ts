// Paints the enlarged sample: pixel cells without smoothing, a faint grid, a cross-hair through
// the middle and the centre cell outlined twice so it shows on light and dark colours alike.

export const MAGNIFIER_CANVAS_SIZE = 132;

export interface MagnifierSurface {
  ctx: CanvasRenderingContext2D;
  /** A side × side scratch canvas for the decoded pixels. */
  scratch: { canvas: CanvasImageSource; ctx: CanvasRenderingContext2D; side: number };
}

export function drawMagnifier(surface: MagnifierSurface, pixels: Uint8ClampedArray, side: number): void {
  const { ctx, scratch } = surface;
  const size = MAGNIFIER_CANVAS_SIZE;
  const cell = size / side;
  const image = scratch.ctx.createImageData(side, side);
  image.data.set(pixels);
  scratch.ctx.putImageData(image, 0, 0);

  ctx.clearRect(0, 0, size, size);
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(scratch.canvas, 0, 0, side, side, 0, 0, size, size);

  ctx.strokeStyle = 'rgba(255,255,255,0.07)';
  ctx.lineWidth = 0.5;
  ctx.beginPath();
  for (let i = 1; i < side; i++) {
    ctx.moveTo(i * cell, 0);
    ctx.lineTo(i * cell, size);
    ctx.moveTo(0, i * cell);
    ctx.lineTo(size, i * cell);
  }
  ctx.stroke();

  ctx.strokeStyle = 'rgba(255,255,255,0.18)';
  ctx.lineWidth = 0.8;
  ctx.beginPath();
  ctx.moveTo(size / 2, 0);
  ctx.lineTo(size / 2, size);
  ctx.moveTo(0, size / 2);
  ctx.lineTo(size, size / 2);
  ctx.stroke();

  const c = (side >> 1) * cell;
  ctx.strokeStyle = 'rgba(0,0,0,0.5)';
  ctx.lineWidth = 2.5;
  ctx.strokeRect(c - 0.5, c - 0.5, cell + 1, cell + 1);
  ctx.strokeStyle = '#ffffff';
  ctx.lineWidth = 1.5;
  ctx.strokeRect(c + 0.5, c + 0.5, cell - 1, cell - 1);
}
