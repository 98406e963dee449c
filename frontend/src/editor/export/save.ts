// Saving and copying image data: the shell's save dialog, file write and clipboard inside the
// app; a download link and the browser clipboard outside it.
import { bytesToBase64 } from '../../projects';
import { BACKEND_TEXTS, call, clipboard, dialog, fs, isInShell } from '../../core';

interface DialogFilter {
  name: string;
  extensions: string[];
}
import { canvasDataUrl, decodeImage, imageSize, makeWorkCanvas } from '../../core';
import { bytesAreOfType, dataUrlBytes, mimeOfDataUrl, mimeOfPath, type ImageMime } from './dataUrl';

export const IMAGE_FILTERS: DialogFilter[] = [
  { name: 'PNG Image', extensions: ['png'] },
  { name: 'JPEG Image', extensions: ['jpg', 'jpeg'] },
  { name: 'WebP Image', extensions: ['webp'] },
];
export const PDF_FILTERS: DialogFilter[] = [{ name: 'PDF Document', extensions: ['pdf'] }];

/** Quality of JPEG and WebP written by `downloadImage`. */
export const SAVE_QUALITY = 0.95;

const NAMES: Record<ImageMime, string> = { 'image/png': 'PNG', 'image/jpeg': 'JPEG', 'image/webp': 'WebP' };

/**
 * The image encoded as `mime`. Data already of that type is kept as it is for PNG (lossless);
 * JPEG and WebP are always re-encoded at the save quality. The app's web view hands back PNG
 * when asked for WebP, so there the shell encodes it; a page that cannot encode the type at all
 * fails rather than hand back bytes of another.
 */
export async function encodeAs(dataUrl: string, mime: ImageMime, quality = SAVE_QUALITY): Promise<Uint8Array> {
  if (mime === 'image/png' && mimeOfDataUrl(dataUrl) === 'image/png') return dataUrlBytes(dataUrl);
  const image = await decodeImage(dataUrl, 'Failed to load image');
  const { width, height } = imageSize(image);
  const { canvas, ctx } = makeWorkCanvas(width, height);
  ctx.drawImage(image, 0, 0);
  const bytes = dataUrlBytes(canvasDataUrl(canvas, mime, quality));
  if (bytesAreOfType(bytes, mime)) return bytes;
  if (mime === 'image/webp' && isInShell())
    return encodeWebpInShell(ctx.getImageData(0, 0, canvas.width, canvas.height), quality);
  throw new Error(`This system cannot encode ${NAMES[mime]} images`);
}

/** The most pixels the shell encodes as WebP (the pixels travel whole, four bytes each). */
export const MAX_WEBP_PIXELS = 8192 * 8192;

// The shell encodes one image at a time and refuses a second meanwhile: calls wait their turn
// here, each holding only its own pixels.
let webpTurn: Promise<unknown> = Promise.resolve();

/** WebP of the pixels, encoded by the shell. */
export async function encodeWebpInShell(pixels: ImageData, quality = SAVE_QUALITY): Promise<Uint8Array> {
  if (pixels.width * pixels.height > MAX_WEBP_PIXELS) throw new Error(BACKEND_TEXTS.imageTooLargeToExport);
  const run = async (): Promise<Uint8Array> => {
    const body = new Uint8Array(pixels.data.buffer, pixels.data.byteOffset, pixels.data.byteLength);
    const headers = {
      'x-width': String(pixels.width),
      'x-height': String(pixels.height),
      'x-quality': String(quality),
    };
    const { data } = await call('encode_webp', body, { headers });
    return dataUrlBytes(`data:image/webp;base64,${data}`);
  };
  const result = webpTurn.then(run, run);
  webpTurn = result.catch(() => undefined);
  return result;
}

/** Hands a URL to the browser as a download under the file name. */
export function browserDownload(url: string, fileName: string): void {
  const link = document.createElement('a');
  link.href = url;
  link.download = fileName;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
}

/**
 * An image to save: its data URL, or the render that makes it. A render runs only once the user
 * has chosen where the file goes, so a large one neither holds the dialog back nor runs for a
 * save that is then dismissed.
 */
export type ImageToSave = string | (() => Promise<string>);

export const renderedImage = (image: ImageToSave): Promise<string> =>
  typeof image === 'string' ? Promise.resolve(image) : image();

/**
 * Saves image data under a name the user picks. The bytes written always match the extension of
 * the chosen path. False when the dialog was dismissed. In the app a failed save is passed on
 * for the caller to tell the user: the web view's download would drop the file somewhere the
 * user never chose, or nowhere.
 */
export async function downloadImage(image: ImageToSave, fileName = 'screenshot.png'): Promise<boolean> {
  if (isInShell()) {
    try {
      const path = await dialog.save({ defaultPath: fileName, filters: IMAGE_FILTERS });
      if (!path) return false;
      await fs.writeFile(path, await encodeAs(await renderedImage(image), mimeOfPath(path)));
      return true;
    } catch (e) {
      console.error('Failed to save image:', e);
      throw e;
    }
  }
  browserDownload(await asTypeOfName(await renderedImage(image), fileName), fileName);
  return true;
}

/** The data URL re-encoded to the type its download name says, where the page can encode it. */
async function asTypeOfName(dataUrl: string, fileName: string): Promise<string> {
  const wanted = mimeOfPath(fileName);
  if (mimeOfDataUrl(dataUrl) === wanted) return dataUrl;
  try {
    return `data:${wanted};base64,${bytesToBase64(await encodeAs(dataUrl, wanted))}`;
  } catch (e) {
    console.error('Failed to save image:', e);
    return dataUrl;
  }
}

/** Puts the image on the clipboard as PNG; failures are logged and passed on. */
export async function copyImageToClipboard(dataUrl: string): Promise<void> {
  if (isInShell()) {
    try {
      // The shell's clipboard takes any encoded image file.
      await clipboard.writeImage(dataUrlBytes(dataUrl));
    } catch (e) {
      console.error('Failed to copy to clipboard:', e);
      throw e;
    }
    return;
  }
  try {
    // The browser clipboard is told PNG, so it gets PNG bytes.
    const png =
      mimeOfDataUrl(dataUrl) === 'image/png'
        ? dataUrl
        : `data:image/png;base64,${bytesToBase64(await encodeAs(dataUrl, 'image/png'))}`;
    const blob = await (await fetch(png)).blob();
    await navigator.clipboard.write([new ClipboardItem({ 'image/png': blob })]);
  } catch (e) {
    console.error('Failed to copy to clipboard:', e);
    throw e;
  }
}
