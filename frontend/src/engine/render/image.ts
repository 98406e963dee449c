import type { ScreenshotImage, WhiteboardImage } from '../model';
import { alphaOf } from './color';
import { paintOn, type PaintState } from './paintState';

export type ImageItem = WhiteboardImage | ScreenshotImage;

/** Only image data URLs of these types are drawn; anything else (remote URLs, SVG, scripts) is skipped. */
const DRAWABLE_IMAGE_URL = /^data:image\/(png|jpeg|webp|gif)[;,]/i;

const refused = new Set<string>();

/**
 * Whether a data URL may be turned into an image. A refused one is logged once per URL to the
 * page console, so a bad record in a loaded file does not flood it every frame.
 */
export function isDrawableImageUrl(url: string | undefined | null): url is string {
  if (url && DRAWABLE_IMAGE_URL.test(url)) return true;
  const key = (url ?? '').slice(0, 64);
  if (!refused.has(key)) {
    refused.add(key);
    console.warn(`Image item skipped: not a PNG, JPEG, WebP or GIF data URL: ${key}`);
  }
  return false;
}

/** How many decoded images are kept by data URL for records that replace each other. */
const MAX_CACHED_IMAGES = 64;

function naturalWidth(source: CanvasImageSource): number {
  if (typeof HTMLImageElement !== 'undefined' && source instanceof HTMLImageElement) return source.naturalWidth;
  if (typeof ImageBitmap !== 'undefined' && source instanceof ImageBitmap) return source.width;
  const sized = source as { width?: number | { baseVal?: { value: number } } };
  return typeof sized.width === 'number' ? sized.width : 1;
}

/**
 * Loads the images of image items. A moved or resized image is a new record with the same data
 * URL, so decoded images are kept by data URL (a few at a time) as well as by record.
 */
export class ImageCache {
  private readonly byRecord = new WeakMap<ImageItem, HTMLImageElement>();
  private readonly byUrl = new Map<string, HTMLImageElement>();

  constructor(private readonly onLoad: () => void = () => {}) {}

  /** The loaded image, or null while it loads or when it failed. */
  get(item: ImageItem): HTMLImageElement | null {
    let image = this.byRecord.get(item) ?? this.byUrl.get(item.dataUrl);
    if (!image) {
      if (typeof Image === 'undefined' || !isDrawableImageUrl(item.dataUrl)) return null;
      image = new Image();
      image.onload = () => this.onLoad();
      image.src = item.dataUrl;
      this.byUrl.set(item.dataUrl, image);
      if (this.byUrl.size > MAX_CACHED_IMAGES) {
        const oldest = this.byUrl.keys().next().value;
        if (oldest !== undefined) this.byUrl.delete(oldest);
      }
    }
    this.byRecord.set(item, image);
    return image.complete && image.naturalWidth > 0 ? image : null;
  }
}

/**
 * Draws an image item scaled into its box and turned about its centre. `source` is a decoded
 * image or bitmap; nothing is drawn without one or when it has no width.
 */
export function paintImageItem(state: PaintState, item: ImageItem, source: CanvasImageSource | null): void {
  if (!source || naturalWidth(source) <= 0) return;
  state.alpha(alphaOf(item.opacity));
  state.rotateAbout(item.x + item.width / 2, item.y + item.height / 2, item.rotation);
  state.ctx.drawImage(source, item.x, item.y, item.width, item.height);
}

export function drawImageItem(
  ctx: CanvasRenderingContext2D,
  item: ImageItem,
  source: CanvasImageSource | null,
  state?: PaintState,
): void {
  paintOn(ctx, state, (s) => paintImageItem(s, item, source));
}
