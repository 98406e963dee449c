// Where a new picture lands on the board: centred in the view, no larger than 70 % of what is
// visible and no smaller than 200 screen pixels on its longer side.
import type { CameraView, Viewport } from '../camera';

interface ImagePlacement {
  x: number;
  y: number;
  width: number;
  height: number;
}

const MAX_SHARE = 0.7;
const MIN_SIDE_PX = 200;

/** Null for a picture without pixels. */
export function placeImage(
  natural: { width: number; height: number },
  view: CameraView,
  viewport: Viewport,
): ImagePlacement | null {
  const { width: w0, height: h0 } = natural;
  if (!(w0 > 0) || !(h0 > 0)) return null;
  const zoomValid = view.zoom > 0;
  const z = zoomValid ? view.zoom : 1;
  const visibleW = viewport.width / z;
  const visibleH = viewport.height / z;
  let w = w0;
  let h = h0;
  if (w > MAX_SHARE * visibleW || h > MAX_SHARE * visibleH) {
    const k = Math.min((MAX_SHARE * visibleW) / w, (MAX_SHARE * visibleH) / h);
    w *= k;
    h *= k;
  }
  const least = MIN_SIDE_PX / z;
  if (Math.max(w, h) < least) {
    const k = least / Math.max(w, h);
    w *= k;
    h *= k;
  }
  w = Math.round(w);
  h = Math.round(h);
  const cx = zoomValid ? -view.panX / z : 0;
  const cy = zoomValid ? -view.panY / z : 0;
  return { x: Math.round(cx - w / 2), y: Math.round(cy - h / 2), width: w, height: h };
}

/** A typed image side: a whole number from 20 to 10000, else null (the field shows the size again). */
export function parseImageSide(text: string): number | null {
  if (!/^\d+$/.test(text.trim())) return null;
  const n = Number.parseInt(text.trim(), 10);
  return n >= 20 && n <= 10000 ? n : null;
}

/** The opacity under the pointer on the 80 px slider track. */
export const SLIDER_TRACK_PX = 80;
export const opacityAt = (x: number, trackLeft: number): number =>
  Math.round((Math.min(Math.max(x - trackLeft, 0), SLIDER_TRACK_PX) / SLIDER_TRACK_PX) * 100);
