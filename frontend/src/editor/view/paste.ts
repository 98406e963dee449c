// Reading an image to paste: from a paste event's data, or from the desktop clipboard.
import { clipboard, PictureRefusedError } from '../../core';
import { decodeImage, imageSize } from '../../core';
import {
  dataUrlPictureSize,
  describePictureSize,
  isPictureTooLarge,
  MAX_PICTURE_SIZE_TEXT,
} from '../../engine/renderer';

interface ClipboardPicture {
  dataUrl: string;
  width: number;
  height: number;
}

const asDataUrl = (blob: Blob): Promise<string> =>
  new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(new Error('Failed to read image'));
    reader.readAsDataURL(blob);
  });

const tooLarge = (size: { width: number; height: number }) =>
  new PictureRefusedError(
    `This picture is ${describePictureSize(size)}; at most ${MAX_PICTURE_SIZE_TEXT} can be pasted.`,
  );

/** The first image of a paste event, else the clipboard's image through the shell; null when none. */
export async function readClipboardImage(
  event?: ClipboardEvent | null,
  inShell = false,
): Promise<ClipboardPicture | null> {
  let dataUrl: string | null = null;
  const item = event?.clipboardData
    ? [...event.clipboardData.items].find((i) => i.type.startsWith('image/'))
    : undefined;
  const blob = item?.getAsFile();
  if (blob) dataUrl = await asDataUrl(blob);
  else if (inShell) {
    const picture = await clipboard.readImage().catch(() => null);
    if (picture?.png) dataUrl = `data:image/png;base64,${picture.png}`;
  }
  if (!dataUrl) return null;
  // Measured from its header first: a small file may claim more pixels than the page can hold.
  const claimed = dataUrlPictureSize(dataUrl);
  if (isPictureTooLarge(claimed)) throw tooLarge(claimed);
  const image = await decodeImage(dataUrl, 'Failed to decode image');
  return { dataUrl, ...imageSize(image) };
}
