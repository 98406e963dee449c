// Captured stroke points and the smoothing applied when a stroke is finished.
import { cornerFlags } from '../render/pen';
import type { StrokePoint } from '../model';

export const DEFAULT_PRESSURE = 0.5;

export function createStrokePoint(
  x: number,
  y: number,
  pressure = DEFAULT_PRESSURE,
  now: number = Date.now(),
): StrokePoint {
  return { x, y, pressure, timestamp: now };
}

/**
 * Softens the corners of a captured path: each pass keeps the ends and every point where the
 * path runs on nearly straight, and replaces the others by 1/4, 1/2, 1/4 of them and their
 * neighbours (pressure and time alike).
 */
export function smoothStrokePoints(points: readonly StrokePoint[], passes = 2): StrokePoint[] {
  let current = points.slice();
  if (current.length < 3) return current;
  for (let pass = 0; pass < passes; pass++) {
    const straight = cornerFlags(current);
    const next: StrokePoint[] = [current[0]];
    for (let i = 1; i < current.length - 1; i++) {
      if (straight[i]) {
        next.push(current[i]);
        continue;
      }
      const [a, b, c] = [current[i - 1], current[i], current[i + 1]];
      const mix = (k: keyof StrokePoint) => 0.25 * a[k] + 0.5 * b[k] + 0.25 * c[k];
      next.push({ x: mix('x'), y: mix('y'), pressure: mix('pressure'), timestamp: mix('timestamp') });
    }
    next.push(current[current.length - 1]);
    current = next;
  }
  return current;
}
