// Where the screenshot and what is put on it go: its size on screen, pasted and attached images.

export interface Size {
  width: number;
  height: number;
}

export interface Placement {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** Window width and height less these is the area the image may fill. */
const AREA_MARGIN_X = 40;
const AREA_MARGIN_Y = 170;

/**
 * The screenshot's size on screen at zoom 1: its natural size (pixels over the device pixel ratio)
 * when that fits or it is a scrolling capture, else fitted into the area keeping its aspect.
 */
export function baseDisplaySize(image: Size, pixelRatio: number, window: Size, isScrollCapture = false): Size {
  const d = pixelRatio > 0 ? pixelRatio : 1;
  const natural = { width: image.width / d, height: image.height / d };
  if (isScrollCapture) return natural;
  const area = { width: Math.max(1, window.width - AREA_MARGIN_X), height: Math.max(1, window.height - AREA_MARGIN_Y) };
  if (natural.width <= area.width && natural.height <= area.height) return natural;
  const ratio = natural.width / natural.height;
  if (ratio > area.width / area.height) return { width: area.width, height: area.width / ratio };
  return { width: area.height * ratio, height: area.height };
}

/** Pasted and attached images take at most this share of the screenshot's width and height. */
const PLACED_IMAGE_SHARE = 0.4;

/** An image put on the screenshot: shrunk (never enlarged) to the share, centred, rounded. */
export function placeImageOn(image: Size, screenshot: Size): Placement {
  const scale = Math.min(
    1,
    (PLACED_IMAGE_SHARE * screenshot.width) / image.width,
    (PLACED_IMAGE_SHARE * screenshot.height) / image.height,
  );
  const width = Math.round(image.width * scale);
  const height = Math.round(image.height * scale);
  return {
    x: Math.round((screenshot.width - width) / 2),
    y: Math.round((screenshot.height - height) / 2),
    width,
    height,
  };
}

/**
 * The part of the shown image that the scrolling box lets through, in the image's own CSS pixels
 * (its top-left is 0, 0): the editor's canvases cover just this part, so their cost follows the
 * window, not the zoom. `image` and `port` are window rectangles; the result is widened to whole
 * pixels so no seam shows at its edges, and is empty (zero sized) when nothing is in view.
 */
export function visiblePart(image: Placement, port: Placement): Placement {
  const left = Math.max(0, Math.floor(port.x - image.x));
  const top = Math.max(0, Math.floor(port.y - image.y));
  const right = Math.min(image.width, Math.ceil(port.x + port.width - image.x));
  const bottom = Math.min(image.height, Math.ceil(port.y + port.height - image.y));
  return { x: left, y: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top) };
}
