// The capture of a pen or highlighter stroke from pointer input, as a pure state: the surface
// feeds it pointer positions and gets back the points to preview and, at the end, the stroke.
import type { HighlighterDefaults, HighlighterStroke, PenDefaults, PenStroke, StrokePoint } from '../model';
import { createStrokePoint, smoothStrokePoints } from './smoothing';

export type StrokeTool = 'pen' | 'highlighter';
export type SnapAxis = 'horizontal' | 'vertical' | null;

/** A new point closer than this to the last kept one is dropped, in item units. */
export const MIN_POINT_STEP: Record<StrokeTool, number> = { pen: 0.25, highlighter: 0.5 };

export interface StrokeCapture {
  readonly tool: StrokeTool;
  readonly points: readonly StrokePoint[];
  readonly snapAxis: SnapAxis;
  readonly startTime: number;
}

export interface CaptureBounds {
  /** Bounded surfaces keep points on the canvas; unbounded ones (a camera without clipping) pass null. */
  width: number;
  height: number;
}

function clamp(x: number, y: number, bounds: CaptureBounds | null): { x: number; y: number } {
  if (!bounds) return { x, y };
  return { x: Math.max(0, Math.min(bounds.width, x)), y: Math.max(0, Math.min(bounds.height, y)) };
}

export function startStroke(
  tool: StrokeTool,
  x: number,
  y: number,
  bounds: CaptureBounds | null,
  now: number = Date.now(),
): StrokeCapture {
  const p = clamp(x, y, bounds);
  return { tool, points: [createStrokePoint(p.x, p.y, undefined, now)], snapAxis: null, startTime: now };
}

/**
 * One pointer move. With Shift the stroke keeps to the axis chosen at the first Shift-held move
 * (the larger offset from the first point); releasing Shift forgets it. Returns the same object
 * when the point is dropped.
 */
export function extendStroke(
  capture: StrokeCapture,
  x: number,
  y: number,
  shift: boolean,
  bounds: CaptureBounds | null,
  now: number = Date.now(),
): StrokeCapture {
  let p = clamp(x, y, bounds);
  const first = capture.points[0];
  let axis: SnapAxis = null;
  if (shift) {
    axis = capture.snapAxis ?? (Math.abs(p.x - first.x) >= Math.abs(p.y - first.y) ? 'horizontal' : 'vertical');
    p = axis === 'horizontal' ? { x: p.x, y: first.y } : { x: first.x, y: p.y };
  }
  const last = capture.points[capture.points.length - 1];
  if (Math.hypot(p.x - last.x, p.y - last.y) < MIN_POINT_STEP[capture.tool]) return capture;
  return { ...capture, points: [...capture.points, createStrokePoint(p.x, p.y, undefined, now)], snapAxis: axis };
}

/** The values of the finished stroke: its points smoothed twice, the tool's defaults. */
export function finishPenStroke(capture: StrokeCapture, defaults: PenDefaults): Omit<PenStroke, 'id' | 'zIndex'> {
  return {
    type: 'pen',
    points: smoothStrokePoints(capture.points, 2),
    color: defaults.color,
    width: defaults.width,
    opacity: defaults.opacity,
    smoothing: defaults.smoothing,
    rotation: 0,
  };
}

export function finishHighlighterStroke(
  capture: StrokeCapture,
  defaults: HighlighterDefaults,
): Omit<HighlighterStroke, 'id' | 'zIndex'> {
  return {
    type: 'highlighter',
    points: smoothStrokePoints(capture.points, 2),
    color: defaults.color,
    width: defaults.width,
    opacity: defaults.opacity,
    tipStyle: defaults.tipStyle,
  };
}

/** A pen wider than this counts as the brush preset. */
export const BRUSH_WIDTH_ABOVE = 16;
export const PEN_PRESET = { width: 4, opacity: 100 } as const;
export const BRUSH_PRESET = { width: 26, opacity: 40 } as const;

/** The thickness slider's range for a stroke kind at its current width. */
export function thicknessRange(tool: StrokeTool, width: number): [number, number] {
  if (tool === 'highlighter') return [8, 40];
  return width > BRUSH_WIDTH_ABOVE ? [17, 50] : [1, 16];
}
