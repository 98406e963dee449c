// Spotlights as the spotlight tool makes them: a press starts one of size 0, a drag grows it,
// and a release keeps it only when it is large enough.
import type { Spotlight, SpotlightShape } from '../model';

/** Neither side of a spotlight may be shorter than this, in item units. */
export const SPOTLIGHT_MIN_SIZE = 12;

export function startSpotlight(
  id: string,
  x: number,
  y: number,
  settings: { shape: SpotlightShape; dimOpacity: number },
): Spotlight {
  return { id, x, y, width: 0, height: 0, shape: settings.shape, dimOpacity: settings.dimOpacity };
}

/** The rectangle between the press and the pointer. */
export function growSpotlight(
  s: Spotlight,
  press: { x: number; y: number },
  pointer: { x: number; y: number },
): Spotlight {
  return {
    ...s,
    x: Math.min(press.x, pointer.x),
    y: Math.min(press.y, pointer.y),
    width: Math.abs(pointer.x - press.x),
    height: Math.abs(pointer.y - press.y),
  };
}

/** Whether a released spotlight stays (else it is removed). */
export const keepsSpotlight = (s: Spotlight): boolean =>
  s.width >= SPOTLIGHT_MIN_SIZE && s.height >= SPOTLIGHT_MIN_SIZE;
