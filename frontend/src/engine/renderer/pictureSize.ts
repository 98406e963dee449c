// A picture's pixel size read from its header, before anything decodes it. A file of a few
// kilobytes can claim 60000 × 60000 pixels; the image decoder would then ask for gigabytes or
// quietly draw nothing, so a picture is measured first and refused when too large.

/** The most pixels one picture may have: the largest screen a capture can come from. */
const MAX_PICTURE_PIXELS = 16_384 * 16_384;

interface PictureSize {
  width: number;
  height: number;
}

const u16be = (b: Uint8Array, i: number) => (b[i] << 8) | b[i + 1];
const u32be = (b: Uint8Array, i: number) => ((b[i] << 24) | (b[i + 1] << 16) | (b[i + 2] << 8) | b[i + 3]) >>> 0;
const u16le = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8);
const u24le = (b: Uint8Array, i: number) => b[i] | (b[i + 1] << 8) | (b[i + 2] << 16);
const ascii = (b: Uint8Array, i: number, n: number) => String.fromCharCode(...b.subarray(i, i + n));

function pngSize(b: Uint8Array): PictureSize | null {
  if (b.length < 24 || b[0] !== 0x89 || ascii(b, 1, 3) !== 'PNG' || ascii(b, 12, 4) !== 'IHDR') return null;
  return { width: u32be(b, 16), height: u32be(b, 20) };
}

const JPEG_FRAME_MARKERS = new Set([0xc0, 0xc1, 0xc2, 0xc3, 0xc5, 0xc6, 0xc7, 0xc9, 0xca, 0xcb, 0xcd, 0xce, 0xcf]);

function jpegSize(b: Uint8Array): PictureSize | null {
  if (b.length < 4 || b[0] !== 0xff || b[1] !== 0xd8) return null;
  let i = 2;
  while (i + 9 < b.length) {
    if (b[i] !== 0xff) return null;
    const marker = b[i + 1];
    if (marker === 0xff) {
      i++;
      continue;
    }
    if (JPEG_FRAME_MARKERS.has(marker)) return { height: u16be(b, i + 5), width: u16be(b, i + 7) };
    if (marker === 0xd9 || marker === 0xda) return null;
    i += 2 + u16be(b, i + 2);
  }
  return null;
}

function webpSize(b: Uint8Array): PictureSize | null {
  if (b.length < 30 || ascii(b, 0, 4) !== 'RIFF' || ascii(b, 8, 4) !== 'WEBP') return null;
  const chunk = ascii(b, 12, 4);
  if (chunk === 'VP8X') return { width: u24le(b, 24) + 1, height: u24le(b, 27) + 1 };
  if (chunk === 'VP8L') {
    const bits = b[21] | (b[22] << 8) | (b[23] << 16) | (b[24] << 24);
    return { width: (bits & 0x3fff) + 1, height: ((bits >>> 14) & 0x3fff) + 1 };
  }
  if (chunk === 'VP8 ') return { width: u16le(b, 26) & 0x3fff, height: u16le(b, 28) & 0x3fff };
  return null;
}

function gifSize(b: Uint8Array): PictureSize | null {
  if (b.length < 10 || ascii(b, 0, 3) !== 'GIF') return null;
  return { width: u16le(b, 6), height: u16le(b, 8) };
}

/** The pixel size a PNG, JPEG, WebP or GIF header claims, or null when none is recognised. */
function pictureSize(bytes: Uint8Array): PictureSize | null {
  return pngSize(bytes) ?? jpegSize(bytes) ?? webpSize(bytes) ?? gifSize(bytes);
}

/** How much of a data URL is read for its header: a JPEG's frame header may follow large metadata. */
const HEADER_BASE64_CHARS = 512 * 1024;

/** The pixel size a base64 picture data URL claims, or null when it is not one or claims none. */
export function dataUrlPictureSize(dataUrl: string): PictureSize | null {
  const comma = dataUrl.indexOf(',');
  if (comma < 0 || !/;base64$/i.test(dataUrl.slice(0, comma))) return null;
  let head = dataUrl.slice(comma + 1, comma + 1 + HEADER_BASE64_CHARS).replace(/[^A-Za-z0-9+/]/g, '');
  head = head.slice(0, head.length - (head.length % 4));
  let binary: string;
  try {
    binary = atob(head);
  } catch {
    return null;
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return pictureSize(bytes);
}

/** Whether a picture of `size` is over MAX_PICTURE_PIXELS. */
export const isPictureTooLarge = (size: PictureSize | null): size is PictureSize =>
  !!size && size.width * size.height > MAX_PICTURE_PIXELS;

const group = (n: number) => n.toLocaleString('en-US');

/** "60,000 × 60,000 pixels" */
export const describePictureSize = (size: PictureSize) => `${group(size.width)} × ${group(size.height)} pixels`;

/** The cap in a person's words: "16,384 × 16,384 pixels". */
export const MAX_PICTURE_SIZE_TEXT = '16,384 × 16,384 pixels';
