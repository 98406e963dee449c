// Decoding image URLs and making work canvases, shared by every feature that paints a picture.

/** Decodes an image URL; rejects with `message` when it does not decode. */
export function decodeImage(url: string, message = 'Failed to load image'): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(message));
    image.src = url;
  });
}

export interface WorkCanvas {
  canvas: HTMLCanvasElement;
  ctx: CanvasRenderingContext2D;
}

/** A detached canvas of the size; rejects with `message` when the page gives no 2D context. */
export function makeWorkCanvas(width: number, height: number, message = 'Failed to get canvas context'): WorkCanvas {
  const canvas = document.createElement('canvas');
  canvas.width = Math.max(1, Math.round(width));
  canvas.height = Math.max(1, Math.round(height));
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(message);
  return { canvas, ctx };
}

/** The pixel size of a decoded image. */
export const imageSize = (image: HTMLImageElement): { width: number; height: number } => ({
  width: image.naturalWidth || image.width,
  height: image.naturalHeight || image.height,
});

/**
 * The canvas as a data URL. A canvas past the web view's limits encodes to an empty "data:,":
 * that is an error, never an image.
 */
export function canvasDataUrl(canvas: HTMLCanvasElement, mime = 'image/png', quality?: number): string {
  const url = canvas.toDataURL(mime, quality);
  if (!url.startsWith('data:image/')) throw new Error('The image is too large to export');
  return url;
}
