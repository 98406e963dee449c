import { releaseCanvas } from './canvas2d';

type ScratchCanvas = HTMLCanvasElement | OffscreenCanvas;
type ScratchContext = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/** Scratch canvases never grow past this many device pixels a side. */
const MAX_SCRATCH_SIDE = 8192;

let scratch: { canvas: ScratchCanvas; ctx: ScratchContext } | null | undefined;

function createScratch(): { canvas: ScratchCanvas; ctx: ScratchContext } | null {
  try {
    const canvas: ScratchCanvas =
      typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
    const ctx = canvas.getContext('2d') as ScratchContext | null;
    return ctx ? { canvas, ctx } : null;
  } catch {
    return null;
  }
}

/** The scratch area grows to the largest item drawn through it: left with its surface, it goes. */
export function releaseScratch(): void {
  if (scratch) releaseCanvas(scratch.canvas);
  scratch = undefined;
}

export interface DeviceRect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/**
 * Draws `paint` into a cleared scratch area that matches `area` of the target's device pixels
 * (with the target's transform), then composites it onto the target at `alpha`, so overlapping
 * parts of one item never darken each other. Returns false when no scratch canvas is available.
 */
export function drawThroughScratch(
  target: CanvasRenderingContext2D,
  area: DeviceRect,
  alpha: number,
  paint: (ctx: CanvasRenderingContext2D) => void,
): boolean {
  if (scratch === undefined) scratch = createScratch();
  if (!scratch) return false;
  const width = Math.min(MAX_SCRATCH_SIDE, Math.ceil(area.width));
  const height = Math.min(MAX_SCRATCH_SIDE, Math.ceil(area.height));
  if (width <= 0 || height <= 0) return true;
  const { canvas, ctx } = scratch;
  if (canvas.width < width || canvas.height < height) {
    canvas.width = Math.max(canvas.width, width);
    canvas.height = Math.max(canvas.height, height);
  }
  const m = target.getTransform();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, width, height);
  ctx.setTransform(m.a, m.b, m.c, m.d, m.e - area.x, m.f - area.y);
  ctx.save();
  paint(ctx as CanvasRenderingContext2D);
  ctx.restore();
  target.save();
  target.setTransform(1, 0, 0, 1, 0, 0);
  target.globalAlpha *= alpha;
  target.drawImage(canvas, 0, 0, width, height, area.x, area.y, width, height);
  target.restore();
  return true;
}

/**
 * The device-pixel rectangle covering an item-space box under the context's transform, cut to
 * the canvas; null when nothing of it is on the canvas.
 */
export function deviceArea(
  ctx: CanvasRenderingContext2D,
  x: number,
  y: number,
  width: number,
  height: number,
): DeviceRect | null {
  const m = ctx.getTransform();
  const xs: number[] = [];
  const ys: number[] = [];
  for (const [px, py] of [
    [x, y],
    [x + width, y],
    [x, y + height],
    [x + width, y + height],
  ]) {
    xs.push(m.a * px + m.c * py + m.e);
    ys.push(m.b * px + m.d * py + m.f);
  }
  const left = Math.max(0, Math.floor(Math.min(...xs)));
  const top = Math.max(0, Math.floor(Math.min(...ys)));
  const right = Math.min(ctx.canvas.width, Math.ceil(Math.max(...xs)));
  const bottom = Math.min(ctx.canvas.height, Math.ceil(Math.max(...ys)));
  if (right <= left || bottom <= top) return null;
  return { x: left, y: top, width: right - left, height: bottom - top };
}
