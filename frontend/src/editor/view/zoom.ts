// The editor's zoom: levels, their steps, the wheel and pinch, the fit toggle, and the scroll
// offset that keeps the image point under an anchor in place.

export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 5;
/** Shown as the step; the real one depends on the level (`zoomStepOf`). */
export const ZOOM_STEP = 0.1;
/** Every step is a whole number of hundredths; levels reached by steps stay on that grid. */
const GRID = 100;

export const clampZoom = (z: number): number => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));

/** The step taken from level z. */
function zoomStepOf(z: number): number {
  if (z <= 0.1) return 0.02;
  if (z <= 0.25) return 0.05;
  if (z <= 1) return 0.1;
  if (z <= 2) return 0.25;
  if (z <= 5) return 0.5;
  if (z <= 10) return 1;
  return 2;
}

/**
 * One button or key step from z. The sum is put back on the hundredths grid so that repeated
 * steps never drift (0.5 stepped up five times is exactly 1, which resets the pan).
 */
export function stepZoom(z: number, direction: 'in' | 'out'): number {
  const step = zoomStepOf(z);
  const next = direction === 'in' ? z + step : z - step;
  return clampZoom(Math.round(next * GRID) / GRID);
}

/** Wheel zoom: pixel deltas count 0.004 a unit, line and page deltas 0.1. */
export function wheelZoom(z: number, deltaY: number, deltaMode: number): number {
  const k = deltaMode === 0 ? 0.004 : 0.1;
  return clampZoom(z * (1 - deltaY * k));
}

export const pinchZoom = (startZoom: number, startDistance: number, distance: number): number =>
  clampZoom(startDistance > 0 ? (startZoom * distance) / startDistance : startZoom);

/** The scroll offset on one axis that keeps the image point under `anchor` (box pixels) in place. */
export const anchoredOffset = (offset: number, anchor: number, oldZoom: number, newZoom: number): number =>
  oldZoom > 0 ? ((offset + anchor) * newZoom) / oldZoom - anchor : offset;

interface FitToggle {
  zoom: number;
  remembered: number | null;
}

/** Fit zoom for a window width and the base display width. */
export const fitZoomOf = (windowWidth: number, baseWidth: number): number =>
  baseWidth > 0 ? (windowWidth - 60) / baseWidth : 1;

/** The fit button: at fit with a zoom remembered it goes back to it, else it remembers and fits. */
export function toggleFit(zoom: number, fit: number, remembered: number | null): FitToggle {
  if (Math.abs(zoom - fit) <= 0.01 && remembered !== null) return { zoom: remembered, remembered: null };
  return { zoom: clampZoom(fit), remembered: zoom };
}

/** Whether the fit button shows "Restore zoom". */
export const atFit = (zoom: number, fit: number, remembered: number | null): boolean =>
  remembered !== null && Math.abs(zoom - fit) <= 0.01;

type ZoomKey = 'in' | 'out' | 'reset';

/** Control or Command without Alt, with the zoom keys. */
export function zoomKeyOf(e: {
  key: string;
  code?: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
}): ZoomKey | null {
  if (!(e.ctrlKey || e.metaKey) || e.altKey) return null;
  if (['=', '+'].includes(e.key) || e.code === 'Equal' || e.code === 'NumpadAdd') return 'in';
  if (['-', '_'].includes(e.key) || e.code === 'Minus' || e.code === 'NumpadSubtract') return 'out';
  if (e.key === '0' || e.code === 'Digit0' || e.code === 'Numpad0') return 'reset';
  return null;
}
