// Reading a picture from a paste event, the desktop clipboard or a file. Only picture bytes and
// `data:` pictures are taken: an address found on the clipboard (pasted text, an HTML image) is
// never fetched, so a paste cannot make the app request addresses on the user's network. HTML is
// read with an inert parser, never put into the page.
import { clipboard, isInShell, PictureRefusedError } from '../../core';
import { canvasDataUrl, decodeImage, imageSize, makeWorkCanvas } from '../../core';
import {
  dataUrlPictureSize,
  describePictureSize,
  isPictureTooLarge,
  MAX_PICTURE_SIZE_TEXT,
  offerDecodedPicture,
} from '../../engine/renderer';
import { isAllowedImageDataUrl } from '../../projects';
import type { PastedImage } from '../../ocr';

/** What the readers need of the page and the shell; tests give their own. */
export interface ImageReadHost {
  inShell(): boolean;
  /** The desktop clipboard's picture as PNG with its pixel size, or null when there is none. */
  shellClipboardImage(): Promise<{ width: number; height: number; png: string } | null>;
  /**
   * Decodes a data URL to its natural size; rejects when it does not decode. The decoded image,
   * where the page has one, goes to the board so it does not load the picture again.
   */
  decode(dataUrl: string): Promise<{ width: number; height: number; element?: HTMLImageElement }>;
  /** The picture re-encoded as PNG, for types a project file may not hold. */
  toPng(dataUrl: string): Promise<string>;
  readBlob(blob: Blob): Promise<string>;
  clipboardRead?: () => Promise<readonly ClipboardItemLike[]>;
}

/** The parts of the browser's `ClipboardItem` read here. */
interface ClipboardItemLike {
  readonly types: readonly string[];
  getType(type: string): Promise<Blob>;
}

function blobToDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () =>
      typeof reader.result === 'string'
        ? resolve(reader.result)
        : reject(new Error('FileReader did not return a string'));
    reader.onerror = () => reject(new Error('FileReader failed'));
    reader.readAsDataURL(blob);
  });
}

const pageHost: ImageReadHost = {
  inShell: isInShell,
  shellClipboardImage: () => clipboard.readImage().catch(() => null),
  decode: async (dataUrl) => {
    const element = await decodeImage(dataUrl, 'Failed to decode image');
    // Decoded now, while the paste waits anyway, so the board's first frame need not.
    await element.decode?.().catch(() => undefined);
    return { ...imageSize(element), element };
  },
  toPng: async (dataUrl) => {
    const image = await decodeImage(dataUrl, 'Failed to decode image');
    const { width, height } = imageSize(image);
    const { canvas, ctx } = makeWorkCanvas(width, height);
    ctx.drawImage(image, 0, 0);
    return canvasDataUrl(canvas, 'image/png');
  },
  readBlob: blobToDataUrl,
  clipboardRead:
    typeof navigator !== 'undefined' && typeof navigator.clipboard?.read === 'function'
      ? () => navigator.clipboard.read()
      : undefined,
};

const IMAGE_TEXT = /^data:image\//i;

/** True for pasted text that is a picture itself; a web address is not one here. */
const isImageDataText = (text: string | null | undefined): boolean => !!text && IMAGE_TEXT.test(text.trim());

/**
 * The most text of one clipboard type searched for a picture. Parsing a longer fragment would hold
 * the page for a minute and gigabytes; a picture as a data URL within it is far smaller.
 */
export const MAX_PASTED_TEXT_CHARS = 32 * 1024 * 1024;

/** The source of the first image of an HTML fragment, read without loading or running anything. */
export function firstImageSource(html: string): string | null {
  if (!html || html.length > MAX_PASTED_TEXT_CHARS) return null;
  if (typeof DOMParser !== 'undefined') {
    const doc = new DOMParser().parseFromString(html, 'text/html');
    const src = doc.querySelector('img[src]')?.getAttribute('src');
    if (src) return src;
  }
  const tag = /<img\b[^>]*?\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))/i.exec(html);
  return tag ? (tag[1] ?? tag[2] ?? tag[3] ?? null) : null;
}

/** A picture refused before decoding: its pixels would hold the page and gigabytes. */
class PictureTooLargeError extends PictureRefusedError {
  constructor(size: { width: number; height: number }) {
    super(`This picture is ${describePictureSize(size)}; at most ${MAX_PICTURE_SIZE_TEXT} can be pasted.`);
  }
}

/**
 * A data URL measured: the given size where above 0, else the decoded one. Pictures of a type a
 * whiteboard file may not hold (GIF, BMP, SVG...) become PNG, so a board that shows them can be
 * saved and opened again.
 */
async function measure(
  dataUrl: string,
  host: ImageReadHost = pageHost,
  known?: { width: number; height: number },
): Promise<PastedImage | null> {
  let url = dataUrl;
  const claimed = known && known.width > 0 && known.height > 0 ? known : dataUrlPictureSize(url);
  if (isPictureTooLarge(claimed)) throw new PictureTooLargeError(claimed);
  const natural = await host.decode(url);
  if (!isAllowedImageDataUrl(url)) url = await host.toPng(url);
  const width = known && known.width > 0 ? known.width : natural.width;
  const height = known && known.height > 0 ? known.height : natural.height;
  if (!(width > 0) || !(height > 0)) return null;
  if (natural.element && url === dataUrl) offerDecodedPicture(url, natural.element);
  return { dataUrl: url, width, height };
}

async function fromBlob(blob: Blob | null, type: string, host: ImageReadHost): Promise<PastedImage | null> {
  if (!blob) return null;
  const kind = blob.type || type;
  if (kind && !kind.startsWith('image/')) return null;
  return measure(await host.readBlob(blob), host);
}

/** A picture source found in pasted text or HTML: only a `data:image/` URL is read; nothing is fetched. */
async function fromSource(src: string | null, host: ImageReadHost): Promise<PastedImage | null> {
  if (!src || src.length > MAX_PASTED_TEXT_CHARS || !isImageDataText(src)) return null;
  return measure(src.trim(), host);
}

async function fromShell(host: ImageReadHost): Promise<PastedImage | null> {
  if (!host.inShell()) return null;
  try {
    const picture = await host.shellClipboardImage();
    if (!picture || !(picture.width > 0) || !(picture.height > 0)) return null;
    // The shell measures a large picture without sending its bytes.
    const size = { width: picture.width, height: picture.height };
    if (isPictureTooLarge(size)) throw new PictureTooLargeError(size);
    if (!picture.png) return null;
    return await measure(`data:image/png;base64,${picture.png}`, host, picture);
  } catch (error) {
    if (error instanceof PictureTooLargeError) throw error;
    return null;
  }
}

async function firstOf(steps: readonly (() => Promise<PastedImage | null>)[]): Promise<PastedImage | null> {
  for (const step of steps) {
    const found = await step();
    if (found) return found;
  }
  return null;
}

/** The picture a paste event carries, first success wins. */
export function readPastedImage(e: ClipboardEvent, host: ImageReadHost = pageHost): Promise<PastedImage | null> {
  const data = e.clipboardData;
  const files = data ? [...data.items].filter((item) => item.kind === 'file' && item.type.startsWith('image/')) : [];
  return firstOf([
    () => fromShell(host),
    ...files.map((item) => () => fromBlob(item.getAsFile(), item.type, host)),
    () => fromSource(firstImageSource(data?.getData('text/html') ?? ''), host),
    () => fromSource(data?.getData('text/plain') ?? null, host),
    () => fromShell(host),
  ]);
}

/** The picture on the clipboard, asked for without a paste event (Ctrl+V on a surface). */
export async function readClipboardImage(host: ImageReadHost = pageHost): Promise<PastedImage | null> {
  const first = await fromShell(host);
  if (first) return first;
  if (host.clipboardRead) {
    try {
      for (const item of await host.clipboardRead()) {
        for (const type of item.types) {
          if (!type.startsWith('image/')) continue;
          const found = await fromBlob(await item.getType(type), type, host);
          if (found) return found;
        }
        // Measured before being read as text: an over-long one is never read whole.
        if (item.types.includes('text/html')) {
          const html = await item.getType('text/html');
          const found =
            html.size <= MAX_PASTED_TEXT_CHARS ? await fromSource(firstImageSource(await html.text()), host) : null;
          if (found) return found;
        }
        if (item.types.includes('text/plain')) {
          const text = await item.getType('text/plain');
          const found = text.size <= MAX_PASTED_TEXT_CHARS ? await fromSource(await text.text(), host) : null;
          if (found) return found;
        }
      }
    } catch (error) {
      if (error instanceof PictureTooLargeError) throw error;
      // The browser refused or the clipboard changed under us: nothing to paste from here.
    }
  }
  return fromShell(host);
}

/** Whether the page's own paste should give way to the picture reader. */
export function pasteHasImage(e: ClipboardEvent, host: Pick<ImageReadHost, 'inShell'> = pageHost): boolean {
  if (host.inShell()) return true;
  const data = e.clipboardData;
  if (!data) return false;
  if ([...data.items].some((item) => item.kind === 'file' && item.type.startsWith('image/'))) return true;
  if (isImageDataText(firstImageSource(data.getData('text/html')))) return true;
  return isImageDataText(data.getData('text/plain'));
}

/** The page's own readers, for callers that replace only some of them. */
export const imageReadHost: ImageReadHost = pageHost;

/** The readers the paste hook takes. */
export const whiteboardImageReaders = {
  pasteEventHasImage: (e: ClipboardEvent) => pasteHasImage(e),
  readPastedImage: (e: ClipboardEvent) => readPastedImage(e),
  readClipboardImage: () => readClipboardImage(),
};

/** A chosen file as a picture; null for a file that is not one. */
export async function readImageFile(file: File, host: ImageReadHost = pageHost): Promise<PastedImage | null> {
  if (!file.type.startsWith('image/')) return null;
  let dataUrl: string;
  try {
    dataUrl = await host.readBlob(file);
  } catch (error) {
    console.error('Failed to read image file', error);
    return null;
  }
  try {
    return await measure(dataUrl, host);
  } catch (error) {
    // A refusal is the person's to read; a picture that does not decode is only logged.
    if (error instanceof PictureRefusedError) throw error;
    console.error('Failed to load image from file', error);
    return null;
  }
}
