import { describe, expect, it } from 'vitest';
import { MAGNIFIER_CANVAS_SIZE, drawMagnifier, type MagnifierSurface } from './drawMagnifier';

// Records the calls that shape the picture; enough to check where things go.
function recordingSurface(side: number) {
  const calls: string[] = [];
  const ctx = {
    imageSmoothingEnabled: true,
    strokeStyle: '',
    lineWidth: 0,
    clearRect: (...a: number[]) => calls.push(`clear ${a.join(',')}`),
    drawImage: (_img: unknown, ...a: number[]) => calls.push(`image ${a.join(',')}`),
    beginPath: () => {},
    moveTo: () => {},
    lineTo: () => {},
    stroke: () => calls.push('stroke'),
    strokeRect(...a: number[]) {
      calls.push(`rect ${this.strokeStyle} ${this.lineWidth} ${a.join(',')}`);
    },
  };
  const put: Uint8ClampedArray[] = [];
  const scratchCtx = {
    createImageData: (w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
    putImageData: (img: { data: Uint8ClampedArray }) => put.push(img.data),
  };
  const surface = {
    ctx: ctx as unknown as CanvasRenderingContext2D,
    scratch: { canvas: {} as CanvasImageSource, ctx: scratchCtx as unknown as CanvasRenderingContext2D, side },
  } satisfies MagnifierSurface;
  return { surface, calls, put, ctx };
}

describe('drawMagnifier', () => {
  it('enlarges the sample without smoothing and outlines the centre cell twice', () => {
    const side = 11;
    const { surface, calls, put, ctx } = recordingSurface(side);
    const pixels = new Uint8ClampedArray(side * side * 4).fill(200);
    drawMagnifier(surface, pixels, side);
    expect(put[0]).toEqual(pixels);
    expect(ctx.imageSmoothingEnabled).toBe(false);
    expect(calls[0]).toBe(`clear 0,0,${MAGNIFIER_CANVAS_SIZE},${MAGNIFIER_CANVAS_SIZE}`);
    expect(calls[1]).toBe('image 0,0,11,11,0,0,132,132');
    // Cells are 12 px: the centre cell (5, 5) starts at 60.
    expect(calls.filter((c) => c.startsWith('rect'))).toEqual([
      'rect rgba(0,0,0,0.5) 2.5 59.5,59.5,13,13',
      'rect #ffffff 1.5 60.5,60.5,11,11',
    ]);
  });
});
