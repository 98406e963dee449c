// Gaussian blur of a canvas. The context's `filter` does it natively, but WebKitGTK applies it
// only with its CanvasFilters feature and only on canvases in the document, and ignores it
// silently elsewhere; so it is tried once on a detached canvas, and where it has no effect the
// same Gaussian (standard deviation = the radius, as the CSS blur() function) runs in script.
import { makeCanvas, type AnyCanvas, type AnyContext } from './canvas2d';

let nativeBlur: boolean | undefined;

/** Whether `ctx.filter = 'blur(…)'` blurs on a detached canvas of this page. */
export function hasNativeBlur(): boolean {
  if (nativeBlur !== undefined) return nativeBlur;
  nativeBlur = false;
  const probe = makeCanvas(9, 9);
  if (probe && 'filter' in probe.ctx) {
    try {
      const dot = makeCanvas(9, 9);
      if (dot) {
        dot.ctx.fillStyle = '#000000';
        dot.ctx.fillRect(4, 4, 1, 1);
        probe.ctx.filter = 'blur(1px)';
        probe.ctx.drawImage(dot.canvas, 0, 0);
        // A blurred dot spreads to its neighbours; an ignored filter leaves them empty.
        nativeBlur = probe.ctx.getImageData(2, 4, 1, 1).data[3] > 0;
      }
    } catch {
      nativeBlur = false;
    }
  }
  return nativeBlur;
}

/** Lets tests force either path. */
export function setNativeBlurForTesting(value: boolean | undefined): void {
  nativeBlur = value;
}

/** Below this deviation boxes are too coarse, and the true kernel is short enough to run. */
const BOXES_FROM_SIGMA = 5;

/** One-dimensional Gaussian weights of deviation sigma, cut at three deviations, summing to 1. */
export function gaussianKernel(sigma: number): Float32Array {
  const radius = Math.max(1, Math.ceil(sigma * 3));
  const kernel = new Float32Array(2 * radius + 1);
  let sum = 0;
  for (let i = -radius; i <= radius; i++) {
    kernel[i + radius] = Math.exp(-(i * i) / (2 * sigma * sigma));
    sum += kernel[i + radius];
  }
  for (let i = 0; i < kernel.length; i++) kernel[i] /= sum;
  return kernel;
}

/** One pass of the kernel along rows (or columns), outside pixels transparent. */
function kernelPass(
  src: Float32Array,
  dst: Float32Array,
  width: number,
  height: number,
  kernel: Float32Array,
  horizontal: boolean,
): void {
  const radius = (kernel.length - 1) / 2;
  const lines = horizontal ? height : width;
  const length = horizontal ? width : height;
  const step = horizontal ? 4 : width * 4;
  for (let line = 0; line < lines; line++) {
    const base = horizontal ? line * width * 4 : line * 4;
    for (let p = 0; p < length; p++) {
      const from = Math.max(0, p - radius);
      const to = Math.min(length - 1, p + radius);
      for (let c = 0; c < 4; c++) {
        let sum = 0;
        for (let q = from; q <= to; q++) sum += src[base + q * step + c] * kernel[q - p + radius];
        dst[base + p * step + c] = sum;
      }
    }
  }
}

/** Widths of n box blurs whose sequence approximates a Gaussian of deviation sigma. */
export function boxesForGauss(sigma: number, n = 3): number[] {
  const ideal = Math.sqrt((12 * sigma * sigma) / n + 1);
  let lower = Math.floor(ideal);
  if (lower % 2 === 0) lower--;
  const upper = lower + 2;
  const m = Math.round((12 * sigma * sigma - n * lower * lower - 4 * n * lower - 3 * n) / (-4 * lower - 4));
  return Array.from({ length: n }, (_, i) => (i < m ? lower : upper));
}

/** One running-sum box blur of half-width r along rows (or columns), outside pixels transparent. */
function boxPass(
  src: Float32Array,
  dst: Float32Array,
  width: number,
  height: number,
  r: number,
  horizontal: boolean,
): void {
  const lines = horizontal ? height : width;
  const length = horizontal ? width : height;
  const step = horizontal ? 4 : width * 4;
  const scale = 1 / (2 * r + 1);
  for (let line = 0; line < lines; line++) {
    const base = horizontal ? line * width * 4 : line * 4;
    for (let c = 0; c < 4; c++) {
      let sum = 0;
      for (let q = 0; q <= Math.min(r, length - 1); q++) sum += src[base + q * step + c];
      for (let p = 0; p < length; p++) {
        dst[base + p * step + c] = sum * scale;
        const enter = p + r + 1;
        const leave = p - r;
        if (enter < length) sum += src[base + enter * step + c];
        if (leave >= 0) sum -= src[base + leave * step + c];
      }
    }
  }
}

/**
 * Blurs RGBA pixels in place: small deviations with the kernel itself, larger ones by three box
 * blurs each way, which together come within a few levels of the Gaussian at a cost that does
 * not grow with the radius. Colour
 * is blurred premultiplied, so transparent pixels bleed none; pixels outside count as transparent.
 */
export function gaussianBlurPixels(data: Uint8ClampedArray, width: number, height: number, sigma: number): void {
  if (sigma <= 0 || width === 0 || height === 0) return;
  const n = width * height;
  const a = new Float32Array(n * 4);
  for (let i = 0; i < n; i++) {
    const alpha = data[i * 4 + 3] / 255;
    a[i * 4] = data[i * 4] * alpha;
    a[i * 4 + 1] = data[i * 4 + 1] * alpha;
    a[i * 4 + 2] = data[i * 4 + 2] * alpha;
    a[i * 4 + 3] = data[i * 4 + 3];
  }
  const b = new Float32Array(n * 4);
  if (sigma < BOXES_FROM_SIGMA) {
    const kernel = gaussianKernel(sigma);
    kernelPass(a, b, width, height, kernel, true);
    kernelPass(b, a, width, height, kernel, false);
  } else {
    for (const size of boxesForGauss(sigma)) {
      const r = (size - 1) / 2;
      boxPass(a, b, width, height, r, true);
      boxPass(b, a, width, height, r, false);
    }
  }
  for (let i = 0; i < n; i++) {
    const alpha = a[i * 4 + 3];
    const unmul = alpha > 0 ? 255 / alpha : 0;
    data[i * 4] = a[i * 4] * unmul;
    data[i * 4 + 1] = a[i * 4 + 1] * unmul;
    data[i * 4 + 2] = a[i * 4 + 2] * unmul;
    data[i * 4 + 3] = alpha;
  }
}

/** Draws `source` into `target` (at 0, 0) blurred by `radius` pixels. */
export function drawBlurred(target: AnyContext, source: AnyCanvas, radius: number): void {
  if (hasNativeBlur()) {
    target.save();
    target.filter = `blur(${radius}px)`;
    target.drawImage(source, 0, 0);
    target.restore();
    return;
  }
  const width = source.width;
  const height = source.height;
  target.drawImage(source, 0, 0);
  const pixels = target.getImageData(0, 0, width, height);
  gaussianBlurPixels(pixels.data, width, height, radius);
  target.putImageData(pixels, 0, 0);
}
