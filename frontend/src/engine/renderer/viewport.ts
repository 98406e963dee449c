// Canvas buffer size, transform and visible area of a frame.
import type { Box } from '../geometry/rect';
import type { RenderState } from './types';

/** The buffer never holds more device pixels than this; above it the device factor drops. */
export const MAX_CANVAS_PIXELS = 150_000_000;
/** Items this many screen pixels outside the view are still drawn. */
export const CULL_MARGIN_PX = 200;

export interface Viewport {
  /** Device pixels per CSS pixel actually used. */
  f: number;
  bufferWidth: number;
  bufferHeight: number;
  /** Screen pixels per item unit. */
  s: number;
  /** Item-space rectangle worth drawing; null draws everything. */
  visible: Box | null;
}

export function computeViewport(state: RenderState, deviceRatio: number): Viewport {
  const d = deviceRatio > 0 ? deviceRatio : 1;
  const vt = state.viewTransform;
  if (vt) {
    const f = Math.min(d, Math.sqrt(MAX_CANVAS_PIXELS / Math.max(1, state.displayWidth * state.displayHeight)));
    const m = CULL_MARGIN_PX / vt.effectiveScale;
    return {
      f,
      bufferWidth: Math.round(state.displayWidth * f),
      bufferHeight: Math.round(state.displayHeight * f),
      s: vt.effectiveScale,
      visible: {
        x: -vt.offsetX / vt.effectiveScale - m,
        y: -vt.offsetY / vt.effectiveScale - m,
        width: state.displayWidth / vt.effectiveScale + 2 * m,
        height: state.displayHeight / vt.effectiveScale + 2 * m,
      },
    };
  }
  const f = Math.min(d, Math.sqrt(MAX_CANVAS_PIXELS / Math.max(1, state.width * state.height)));
  return {
    f,
    bufferWidth: Math.round(state.width * f),
    bufferHeight: Math.round(state.height * f),
    s: state.width > 0 ? state.displayWidth / state.width : 1,
    visible: null,
  };
}

/** Sets the item-space transform of the frame. */
export function applyViewTransform(ctx: CanvasRenderingContext2D, state: RenderState, v: Viewport): void {
  const vt = state.viewTransform;
  if (vt) ctx.setTransform(vt.effectiveScale * v.f, 0, 0, vt.effectiveScale * v.f, vt.offsetX * v.f, vt.offsetY * v.f);
  else ctx.setTransform(v.f, 0, 0, v.f, 0, 0);
}

/** Sizes the buffer (only when it differs), sets the transform and clears. */
export function setUpCanvas(
  ctx: CanvasRenderingContext2D,
  canvas: HTMLCanvasElement | OffscreenCanvas,
  state: RenderState,
  v: Viewport,
): void {
  if (canvas.width !== v.bufferWidth) canvas.width = v.bufferWidth;
  if (canvas.height !== v.bufferHeight) canvas.height = v.bufferHeight;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  applyViewTransform(ctx, state, v);
  ctx.imageSmoothingEnabled = true;
}

export function touches(a: Box, b: Box): boolean {
  return a.x <= b.x + b.width && b.x <= a.x + a.width && a.y <= b.y + b.height && b.y <= a.y + a.height;
}
