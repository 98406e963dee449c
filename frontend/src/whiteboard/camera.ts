// The whiteboard's camera over world coordinates: zoom about a screen point, wheel, steps and
// viewport resizes. Pan is in screen pixels; with zero pan the world origin sits mid-viewport.
import type { ViewTransform } from '../engine/renderer';

export interface CameraView {
  zoom: number;
  panX: number;
  panY: number;
}

export interface Viewport {
  width: number;
  height: number;
}

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 5;
/** Zoom buttons and keys add or take away this much, not a factor. */
export const ZOOM_STEP = 0.15;
/** Ctrl+wheel zooms by this share of zoom per unit of deltaY. */
export const WHEEL_ZOOM_RATE = 0.003;
export const INITIAL_VIEW: CameraView = Object.freeze({ zoom: 1, panX: 0, panY: 0 });

export const clampZoom = (z: number): number => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));

export function viewTransformOf(view: CameraView, vp: Viewport): ViewTransform {
  return { effectiveScale: view.zoom, offsetX: vp.width / 2 + view.panX, offsetY: vp.height / 2 + view.panY };
}

export function screenToWorld(view: CameraView, vp: Viewport, sx: number, sy: number): { x: number; y: number } {
  const t = viewTransformOf(view, vp);
  return { x: (sx - t.offsetX) / t.effectiveScale, y: (sy - t.offsetY) / t.effectiveScale };
}

export function worldToScreen(view: CameraView, vp: Viewport, wx: number, wy: number): { x: number; y: number } {
  const t = viewTransformOf(view, vp);
  return { x: wx * t.effectiveScale + t.offsetX, y: wy * t.effectiveScale + t.offsetY };
}

/** Zooms to z about a screen point, keeping the world point under it where it is. */
export function zoomAbout(view: CameraView, vp: Viewport, sx: number, sy: number, z: number): CameraView {
  const zoom = clampZoom(z);
  const wx = (sx - vp.width / 2 - view.panX) / view.zoom;
  const wy = (sy - vp.height / 2 - view.panY) / view.zoom;
  return { zoom, panX: sx - wx * zoom - vp.width / 2, panY: sy - wy * zoom - vp.height / 2 };
}

/** A wheel notch's `wheelDelta`, which browsers report as 120 per notch on every platform. */
const WHEEL_NOTCH_TICKS = 120;
/** The delta the wheel rates are written for: one notch. */
const WHEEL_NOTCH_DELTA = 100;
/** Lines a notch scrolls where the wheel reports lines. */
const LINES_PER_NOTCH = 3;

interface RawWheel {
  deltaX: number;
  deltaY: number;
  /** 0 pixels, 1 lines, 2 pages. */
  deltaMode: number;
  /** The legacy per-notch deltas (120 a notch, opposite sign), where the engine gives them. */
  wheelDeltaX?: number;
  wheelDeltaY?: number;
}

/**
 * The wheel's deltas with one notch as at most 100. The pixels an engine scrolls per notch differ
 * (WebKitGTK gives 105 and more), and the zoom rate is written for 100 a notch; the legacy
 * `wheelDelta`, 120 a notch everywhere, says how many notches an event holds. A step smaller
 * than its notches (a touchpad's, or a page's own) stays as it is.
 */
export function normaliseWheel(e: RawWheel): { deltaX: number; deltaY: number } {
  const axis = (delta: number, ticks: number | undefined): number => {
    if (e.deltaMode === 1) return (delta * WHEEL_NOTCH_DELTA) / LINES_PER_NOTCH;
    if (e.deltaMode === 2) return delta * WHEEL_NOTCH_DELTA;
    if (typeof ticks !== 'number' || ticks === 0 || !Number.isInteger(ticks / WHEEL_NOTCH_TICKS)) return delta;
    const notches = (Math.abs(ticks) / WHEEL_NOTCH_TICKS) * WHEEL_NOTCH_DELTA;
    return Math.abs(delta) > notches ? Math.sign(delta) * notches : delta;
  };
  return { deltaX: axis(e.deltaX, e.wheelDeltaX), deltaY: axis(e.deltaY, e.wheelDeltaY) };
}

export interface WheelInput {
  deltaX: number;
  deltaY: number;
  ctrlKey?: boolean;
  metaKey?: boolean;
}

/** Ctrl or Meta with the wheel zooms about the pointer; the plain wheel pans. */
export function applyWheel(view: CameraView, vp: Viewport, e: WheelInput, sx: number, sy: number): CameraView {
  if (e.ctrlKey || e.metaKey) return zoomAbout(view, vp, sx, sy, view.zoom * (1 - e.deltaY * WHEEL_ZOOM_RATE));
  return { ...view, panX: view.panX - e.deltaX, panY: view.panY - e.deltaY };
}

/**
 * The zoom steps and the reset act about the viewport's centre. The reset brings the zoom back to
 * 100 % and leaves the pan the person chose: the drawing in the middle stays in the middle.
 */
export function zoomStep(view: CameraView, vp: Viewport, direction: 'in' | 'out' | 'reset'): CameraView {
  const z = direction === 'reset' ? 1 : view.zoom + (direction === 'in' ? ZOOM_STEP : -ZOOM_STEP);
  return zoomAbout(view, vp, vp.width / 2, vp.height / 2, z);
}

/** After the viewport grows by (dw, dh) the drawing keeps its place against the top-left corner. */
export function afterResize(view: CameraView, dw: number, dh: number): CameraView {
  return { ...view, panX: view.panX - dw / 2, panY: view.panY - dh / 2 };
}

/**
 * One measurement of the viewport under the growth rule: the growth (dw, dh) to hand to
 * `afterResize`, and the new base. `base` is the size the drawing was last shown at, null before
 * it was shown: the first size seen in view only becomes the base. Sizes seen behind a mode
 * switch's veil (the launcher's, the minimum, steps of a slow window manager) were never shown
 * with the drawing: they neither move it nor become the base.
 */
export function viewportGrowth(
  base: Viewport | null,
  next: Viewport,
  veiled: boolean,
): { base: Viewport | null; dw: number; dh: number } {
  if (veiled) return { base, dw: 0, dh: 0 };
  if (!base) return { base: next, dw: 0, dh: 0 };
  return { base: next, dw: next.width - base.width, dh: next.height - base.height };
}
