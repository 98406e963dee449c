// The desktop clipboard: text, and images as PNG.
import { call, type ClipboardImage } from '../commands';

export type { ClipboardImage };

export function writeText(text: string): Promise<void> {
  return call('plugin:clipboard-manager|write_text', { text });
}

export function readText(): Promise<string> {
  return call('plugin:clipboard-manager|read_text');
}

/** Any encoded image file (PNG, JPEG...), sent as the raw body. */
export async function writeImage(image: Uint8Array | ArrayBuffer | Blob): Promise<void> {
  const bytes = image instanceof Blob ? new Uint8Array(await image.arrayBuffer()) : image;
  await call('plugin:clipboard-manager|write_image', bytes);
}

export function readImage(): Promise<ClipboardImage> {
  return call('plugin:clipboard-manager|read_image');
}
