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

/** One-dimensional Gaussian weights of standard deviation `sigma`, summing to 1. */
export function gaussianKernel(sigma: number): Float32Array {
  const radius = Math.max(1, Math.ceil(sigma * 3));
  const kernel = new Float32Array(2 * radius + 1);
  let sum = 0;
  for (let i = -radius; i <= radius; i++) {
    const w = Math.exp(-(i * i) / (2 * sigma * sigma));
    kernel[i + radius] = w;
    sum += w;
  }
  for (let i = 0; i < kernel.length; i++) kernel[i] /= sum;
  return kernel;
}

/**
 * Blurs RGBA pixels in place: two passes of the kernel over premultiplied colour, so transparent
 * pixels bleed no colour; pixels outside the image count as transparent, as with the filter.
 */
export function gaussianBlurPixels(data: Uint8ClampedArray, width: number, height: number, sigma: number): void {
  if (sigma <= 0 || width === 0 || height === 0) return;
  const kernel = gaussianKernel(sigma);
  const radius = (kernel.length - 1) / 2;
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
  const pass = (src: Float32Array, dst: Float32Array, horizontal: boolean) => {
    const lines = horizontal ? height : width;
    const length = horizontal ? width : height;
    const step = horizontal ? 4 : width * 4;
    for (let line = 0; line < lines; line++) {
      const base = horizontal ? line * width * 4 : line * 4;
      for (let p = 0; p < length; p++) {
        let r = 0;
        let g = 0;
        let bl = 0;
        let al = 0;
        const from = Math.max(0, p - radius);
        const to = Math.min(length - 1, p + radius);
        for (let q = from; q <= to; q++) {
          const w = kernel[q - p + radius];
          const at = base + q * step;
          r += src[at] * w;
          g += src[at + 1] * w;
          bl += src[at + 2] * w;
          al += src[at + 3] * w;
        }
        const out = base + p * step;
        dst[out] = r;
        dst[out + 1] = g;
        dst[out + 2] = bl;
        dst[out + 3] = al;
      }
    }
  };
  pass(a, b, true);
  pass(b, a, false);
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
