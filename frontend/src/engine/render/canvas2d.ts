// Off-screen canvases for the effects: OffscreenCanvas where the page has it, a detached element otherwise.
export type AnyCanvas = HTMLCanvasElement | OffscreenCanvas;
export type AnyContext = CanvasRenderingContext2D | OffscreenCanvasRenderingContext2D;

/**
 * Gives a canvas's pixels back now: a dropped canvas keeps its backing store until the collector
 * happens to run, which may be long after a large board was left.
 */
export function releaseCanvas(canvas: AnyCanvas | null | undefined): void {
  if (!canvas) return;
  canvas.width = 0;
  canvas.height = 0;
}

/** A canvas of the size with its 2D context, or null where none can be made. */
export function makeCanvas(width: number, height: number): { canvas: AnyCanvas; ctx: AnyContext } | null {
  try {
    const w = Math.max(1, Math.ceil(width));
    const h = Math.max(1, Math.ceil(height));
    let canvas: AnyCanvas;
    if (typeof document !== 'undefined') {
      const element = document.createElement('canvas');
      element.width = w;
      element.height = h;
      canvas = element;
    } else if (typeof OffscreenCanvas !== 'undefined') {
      canvas = new OffscreenCanvas(w, h);
    } else {
      return null;
    }
    const ctx = canvas.getContext('2d') as AnyContext | null;
    return ctx ? { canvas, ctx } : null;
  } catch {
    return null;
  }
}
