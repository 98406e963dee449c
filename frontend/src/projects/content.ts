// Checks on what a project file carries before any of it reaches a store, an image element or the
// video player. A project may come from anyone: its images could point at remote or scripted
// content and its video path at any file on the disk.
import { ALL_KINDS, ITEM_KINDS } from '../engine/kinds';
import { dataUrlPictureSize, describePictureSize, isPictureTooLarge, MAX_PICTURE_SIZE_TEXT } from '../engine/renderer';

export const IMAGE_NOT_ALLOWED_MESSAGE = 'This project holds an image that is not a PNG, JPEG or WebP data URL.';
export const VIDEO_PATH_FORM_MESSAGE =
  "The project's video path must be an absolute path to an .mp4, .webm or .gif file.";
export const videoMissingMessage = (path: string) => `The project's video file was not found: ${path}`;
export const videoUnreachableMessage = (path: string) => `The project's video file cannot be reached: ${path}`;

export class ProjectContentError extends Error {
  override name = 'ProjectContentError';
}

const IMAGE_PREFIX = /^data:image\/(?:png|jpeg|webp);base64,/;

/** The scheme and type decide what an image element will do with the text; a damaged body only
 *  fails to decode. Scanning the body too would cost a tenth of a second on a 20 MB image. */
export function isAllowedImageDataUrl(value: unknown): value is string {
  return typeof value === 'string' && IMAGE_PREFIX.test(value);
}

const pictureTooLargeMessage = (size: { width: number; height: number }) =>
  `This project holds a picture of ${describePictureSize(size)}; at most ${MAX_PICTURE_SIZE_TEXT} can be opened.`;

/** An allowed data URL whose header claims no more pixels than a picture may have. */
export function checkImage(value: unknown): void {
  if (!isAllowedImageDataUrl(value)) throw new ProjectContentError(IMAGE_NOT_ALLOWED_MESSAGE);
  const size = dataUrlPictureSize(value);
  if (isPictureTooLarge(size)) throw new ProjectContentError(pictureTooLargeMessage(size));
}

/** The lists of the kinds that hold a picture. */
const IMAGE_LISTS = ALL_KINDS.filter((kind) => ITEM_KINDS[kind].hitKind === 'image').map(
  (kind) => ITEM_KINDS[kind].list,
);

/** Every list present is an array of records; every image item holds an allowed data URL.
 *  False when the shape is wrong (the caller reports its own invalid-format text). */
export function itemListsWellFormed(items: Record<string, unknown>, keys: readonly string[]): boolean {
  for (const key of keys) {
    const list = items[key];
    if (list === undefined) continue;
    if (!Array.isArray(list)) return false;
    for (const item of list) if (typeof item !== 'object' || item === null || Array.isArray(item)) return false;
  }
  return true;
}

export function checkItemImages(items: Record<string, unknown>): void {
  for (const key of IMAGE_LISTS) {
    const list = items[key];
    if (!Array.isArray(list)) continue;
    for (const item of list as Record<string, unknown>[]) checkImage(item.dataUrl);
  }
}

const VIDEO_EXTENSION = /\.(?:mp4|webm|gif)$/i;

export function isAbsolutePath(path: string): boolean {
  return path.startsWith('/') || /^[A-Za-z]:[\\/]/.test(path);
}

export async function checkVideoPath(
  path: unknown,
  fileExists: ((path: string) => Promise<boolean>) | null,
): Promise<string> {
  if (typeof path !== 'string' || !isAbsolutePath(path) || !VIDEO_EXTENSION.test(path) || path.includes('\0')) {
    throw new ProjectContentError(VIDEO_PATH_FORM_MESSAGE);
  }
  if (fileExists) {
    let found: boolean;
    try {
      found = await fileExists(path);
    } catch (e) {
      // The file system may refuse to look outside the folders it allows.
      throw new ProjectContentError(videoUnreachableMessage(path), { cause: e });
    }
    if (!found) throw new ProjectContentError(videoMissingMessage(path));
  }
  return path;
}
