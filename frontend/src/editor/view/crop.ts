// The crop tool: the frame a person draws over the image box, the image cut to it, and every
// annotation moved with the image so it stays over what it marked.
import { kindOf, moduleOf } from '../../engine/kinds';
import { allDrawables, type Drawable, type Rect, type Spotlight, type ZoomInset } from '../../engine/model';
import { buildZoomInsetBitmap } from '../../engine/render/zoomInset';
import { ZOOM_INSET_SCALE } from '../../engine/effects';
import type { ItemStore, ItemStoreState } from '../../engine/store';
import { canvasDataUrl, decodeImage, imageSize, makeWorkCanvas } from '../../core';

export type CropMode = 'rectangle' | 'circle';
export type CropHandle = 'nw' | 'ne' | 'sw' | 'se' | 'n' | 's' | 'w' | 'e';

/** A frame under this many display pixels on a side is no crop. */
export const MIN_CROP = 10;
/** How near a handle a press must land to take it. */
const HANDLE_REACH = 12;
/** The bar's height and the room it wants above or below the frame. */
const BAR_ROOM = 70;

export interface Frame {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Corners before edges, in this order. */
const HANDLE_ORDER: readonly CropHandle[] = ['nw', 'ne', 'sw', 'se', 'n', 's', 'w', 'e'];

export function handlePoints(f: Frame): Record<CropHandle, { x: number; y: number }> {
  const cx = f.x + f.width / 2;
  const cy = f.y + f.height / 2;
  const r = f.x + f.width;
  const b = f.y + f.height;
  return {
    nw: { x: f.x, y: f.y },
    ne: { x: r, y: f.y },
    sw: { x: f.x, y: b },
    se: { x: r, y: b },
    n: { x: cx, y: f.y },
    s: { x: cx, y: b },
    w: { x: f.x, y: cy },
    e: { x: r, y: cy },
  };
}

/** The handle a press at p takes, by the order above. */
export function handleAt(f: Frame, p: { x: number; y: number }): CropHandle | null {
  const points = handlePoints(f);
  for (const h of HANDLE_ORDER) {
    const q = points[h];
    if (Math.abs(q.x - p.x) <= HANDLE_REACH && Math.abs(q.y - p.y) <= HANDLE_REACH) return h;
  }
  return null;
}

export const inside = (f: Frame, p: { x: number; y: number }): boolean =>
  p.x >= f.x && p.x <= f.x + f.width && p.y >= f.y && p.y <= f.y + f.height;

/** A frame of positive size from one that may have been drawn backwards. */
export const normalised = (f: Frame): Frame => ({
  x: Math.min(f.x, f.x + f.width),
  y: Math.min(f.y, f.y + f.height),
  width: Math.abs(f.width),
  height: Math.abs(f.height),
});

/** The frame moved by d, kept inside the box. */
export function movedFrame(f: Frame, dx: number, dy: number, box: { width: number; height: number }): Frame {
  return {
    ...f,
    x: Math.max(0, Math.min(box.width - f.width, f.x + dx)),
    y: Math.max(0, Math.min(box.height - f.height, f.y + dy)),
  };
}

/** The frame with one handle dragged to p: at least the minimum on a side, inside the box. */
export function resizedFrame(
  f: Frame,
  handle: CropHandle,
  p: { x: number; y: number },
  box: { width: number; height: number },
): Frame {
  let left = f.x;
  let top = f.y;
  let right = f.x + f.width;
  let bottom = f.y + f.height;
  const x = Math.max(0, Math.min(box.width, p.x));
  const y = Math.max(0, Math.min(box.height, p.y));
  if (handle.includes('w')) left = Math.min(x, right - MIN_CROP);
  if (handle.includes('e')) right = Math.max(x, left + MIN_CROP);
  if (handle.includes('n')) top = Math.min(y, bottom - MIN_CROP);
  if (handle.includes('s')) bottom = Math.max(y, top + MIN_CROP);
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/** Top of the crop bar in box pixels: above the frame when there is room, else below, else above. */
export function cropBarTop(f: Frame, boxHeight: number): number {
  if (f.y >= BAR_ROOM) return f.y - BAR_ROOM;
  if (boxHeight - (f.y + f.height) >= BAR_ROOM) return f.y + f.height + 10;
  return Math.max(-50, f.y - BAR_ROOM);
}

/** The frame in image pixels, or null when it is under the minimum on screen. */
export function frameInImage(
  f: Frame,
  image: { width: number; height: number },
  display: { width: number; height: number },
): Frame | null {
  const n = normalised(f);
  if (n.width < MIN_CROP || n.height < MIN_CROP) return null;
  const kx = image.width / display.width;
  const ky = image.height / display.height;
  return {
    x: Math.round(n.x * kx),
    y: Math.round(n.y * ky),
    width: Math.round(n.width * kx),
    height: Math.round(n.height * ky),
  };
}

interface CropResult {
  dataUrl: string;
  width: number;
  height: number;
  x: number;
  y: number;
}

/** The part of an image size that a crop keeps; throws when nothing is left. */
export function clampCrop(
  size: { width: number; height: number },
  x: number,
  y: number,
  width: number,
  height: number,
): Frame {
  const cx = Math.max(0, Math.min(size.width - 1, Math.round(x)));
  const cy = Math.max(0, Math.min(size.height - 1, Math.round(y)));
  const w = Math.min(Math.round(width), size.width - cx);
  const h = Math.min(Math.round(height), size.height - cy);
  if (!(w > 0) || !(h > 0)) throw new Error('Invalid crop dimensions');
  return { x: cx, y: cy, width: w, height: h };
}

/** The image cut to the rectangle; in circle mode everything outside the inscribed ellipse is clear. */
export async function cropImage(
  dataUrl: string,
  x: number,
  y: number,
  width: number,
  height: number,
  circle: boolean,
): Promise<CropResult> {
  const image = await decodeImage(dataUrl, 'Failed to load image');
  const r = clampCrop(imageSize(image), x, y, width, height);
  const { canvas, ctx } = makeWorkCanvas(r.width, r.height, 'Failed to get canvas context');
  ctx.drawImage(image, r.x, r.y, r.width, r.height, 0, 0, r.width, r.height);
  if (circle) {
    const data = ctx.getImageData(0, 0, r.width, r.height);
    const a = r.width / 2;
    const b = r.height / 2;
    for (let py = 0; py < r.height; py++) {
      for (let px = 0; px < r.width; px++) {
        const dx = (px + 0.5 - a) / a;
        const dy = (py + 0.5 - b) / b;
        if (dx * dx + dy * dy > 1) data.data[(py * r.width + px) * 4 + 3] = 0;
      }
    }
    ctx.putImageData(data, 0, 0);
  }
  return { dataUrl: canvasDataUrl(canvas), width: r.width, height: r.height, x: r.x, y: r.y };
}

interface CroppedLists {
  items: Drawable[];
  spotlights: Spotlight[];
  /** Insets moved; their pictures are taken again from the cropped image by `recaptureInsets`. */
  zooms: ZoomInset[];
}

const shift = (r: Rect, dx: number, dy: number): Rect => ({ ...r, x: r.x + dx, y: r.y + dy });

/** Every item, spotlight and inset moved by minus the crop origin, each kind by its own rule. */
export function croppedLists(state: ItemStoreState, origin: { x: number; y: number }): CroppedLists {
  const dx = -origin.x;
  const dy = -origin.y;
  return {
    items: allDrawables(state).map((item) => moduleOf(item).moveBy(item, dx, dy)),
    spotlights: state.spotlights.map((s) => ({ ...s, x: s.x + dx, y: s.y + dy })),
    zooms: state.zooms.map((z) => ({
      ...z,
      sourceRect: shift(z.sourceRect, dx, dy),
      displayRect: shift(z.displayRect, dx, dy),
    })),
  };
}

/** New pictures for insets from the cropped image (one image pixel per item unit). */
export function recaptureInsets(zooms: readonly ZoomInset[], cropped: CanvasImageSource): ZoomInset[] {
  return zooms.map((z) => ({
    ...z,
    bitmap: buildZoomInsetBitmap(cropped, z.sourceRect, 1, 'magnifier', ZOOM_INSET_SCALE) ?? z.bitmap,
  }));
}

/** Writes the moved lists into the store as one undo step. */
export function applyCropToStore(store: ItemStore, moved: CroppedLists): void {
  store.asOneStep(() => {
    for (const item of moved.items) store.updateOfKind(kindOf(item), item.id, item, 'record');
  });
  store.setSpotlights(moved.spotlights, 'skip');
  store.setZooms(moved.zooms, 'skip');
}
