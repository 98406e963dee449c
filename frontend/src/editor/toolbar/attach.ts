// Attaching an image file to the screenshot: picked through the shell's open dialog (or a file
// input outside it), decoded for its size, shrunk and centred like a pasted image.
import { decodeImage, imageSize } from '../../core';
import { placeImageOn, type Placement } from '../view/layout';

interface AttachedImage extends Placement {
  dataUrl: string;
  sourceWidth: number;
  sourceHeight: number;
}

/** Decodes the picked image and places it on a screenshot of the size. */
export async function placeAttachment(
  dataUrl: string,
  screenshot: { width: number; height: number },
): Promise<AttachedImage> {
  const image = await decodeImage(dataUrl, 'Failed to decode image');
  const size = imageSize(image);
  return { ...placeImageOn(size, screenshot), dataUrl, sourceWidth: size.width, sourceHeight: size.height };
}
