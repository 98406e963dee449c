// Which part of an image is on screen, in the image's own pixels: the canvases tell the provider
// so that the tiles under the user's eyes are read first.
import type { OcrRect } from './types';

export function scrollViewportRect(
  scrollLeft: number,
  scrollTop: number,
  clientWidth: number,
  clientHeight: number,
  displayScale: number,
): OcrRect | null {
  if (!(displayScale > 0) || !(clientWidth > 0) || !(clientHeight > 0)) return null;
  return {
    x: scrollLeft / displayScale,
    y: scrollTop / displayScale,
    width: clientWidth / displayScale,
    height: clientHeight / displayScale,
  };
}

export function panZoomViewportRect(
  viewWidth: number,
  viewHeight: number,
  zoom: number,
  panX: number,
  panY: number,
): OcrRect | null {
  if (!(zoom > 0) || !(viewWidth > 0) || !(viewHeight > 0)) return null;
  return { x: -panX / zoom, y: -panY / zoom, width: viewWidth / zoom, height: viewHeight / zoom };
}

export function visibleSourceRect(
  x: number,
  y: number,
  width: number,
  height: number,
  sourceWidth: number,
  sourceHeight: number,
  viewport: OcrRect | null | undefined,
): OcrRect | null {
  if (!viewport || !(width > 0) || !(height > 0)) return null;
  const left = Math.max(x, viewport.x);
  const top = Math.max(y, viewport.y);
  const right = Math.min(x + width, viewport.x + viewport.width);
  const bottom = Math.min(y + height, viewport.y + viewport.height);
  if (!(right - left > 0) || !(bottom - top > 0)) return null;
  const sx = (sourceWidth > 0 ? sourceWidth : width) / width;
  const sy = (sourceHeight > 0 ? sourceHeight : height) / height;
  return { x: (left - x) * sx, y: (top - y) * sy, width: (right - left) * sx, height: (bottom - top) * sy };
}
