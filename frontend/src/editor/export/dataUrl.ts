// Data URL arithmetic for saving: which type a path asks for, and the bytes a data URL carries.
import { base64ToBytes } from '../../projects';

export type ImageMime = 'image/png' | 'image/jpeg' | 'image/webp';

/** The image type a chosen path asks for, by its extension; PNG unless it says JPEG or WebP. */
export function mimeOfPath(path: string): ImageMime {
  const name = path.split(/[\\/]/).pop() ?? '';
  const dot = name.lastIndexOf('.');
  const ext = dot >= 0 ? name.slice(dot + 1).toLowerCase() : 'png';
  if (ext === 'jpg' || ext === 'jpeg') return 'image/jpeg';
  if (ext === 'webp') return 'image/webp';
  return 'image/png';
}

/** The media type of a data URL ("image/png"), lower case; empty when it is not one. */
export function mimeOfDataUrl(dataUrl: string): string {
  const match = /^data:([^;,]+)[;,]/i.exec(dataUrl);
  return match ? match[1].toLowerCase() : '';
}

/** The bytes of a base64 data URL. */
export function dataUrlBytes(dataUrl: string): Uint8Array {
  const comma = dataUrl.indexOf(',');
  if (comma < 0 || !/;base64$/i.test(dataUrl.slice(0, comma))) throw new Error('Not a base64 data URL');
  return base64ToBytes(dataUrl.slice(comma + 1));
}

/** Whether the bytes start with the signature of the type. */
export function bytesAreOfType(bytes: Uint8Array, mime: ImageMime): boolean {
  const starts = (sig: readonly number[], at = 0) => sig.every((b, i) => bytes[at + i] === b);
  if (mime === 'image/png') return starts([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  if (mime === 'image/jpeg') return starts([0xff, 0xd8, 0xff]);
  return starts([0x52, 0x49, 0x46, 0x46]) && starts([0x57, 0x45, 0x42, 0x50], 8);
}
