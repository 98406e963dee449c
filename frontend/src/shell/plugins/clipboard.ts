// The desktop clipboard: text, and images as PNG.
import { invoke } from '../api';

export function writeText(text: string): Promise<void> {
  return invoke<void>('plugin:clipboard-manager|write_text', { text });
}

export function readText(): Promise<string> {
  return invoke<string>('plugin:clipboard-manager|read_text');
}

/** Any encoded image file (PNG, JPEG...), sent as the raw body. */
export async function writeImage(image: Uint8Array | ArrayBuffer | Blob): Promise<void> {
  const bytes = image instanceof Blob ? new Uint8Array(await image.arrayBuffer()) : image;
  await invoke<void>('plugin:clipboard-manager|write_image', bytes);
}

export interface ClipboardImage {
  width: number;
  height: number;
  /** PNG as base64 text. */
  png: string;
}

export function readImage(): Promise<ClipboardImage> {
  return invoke<ClipboardImage>('plugin:clipboard-manager|read_image');
}
