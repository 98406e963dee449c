// Screenshot projects: the edited screenshot, the editor's items and the watermark state.
import { checkImage, checkItemImages, itemListsWellFormed } from './content';
import { checkProjectItems } from './itemChecks';
import {
  defaultFileName,
  encodeEnvelope,
  hasEnvelopeHeader,
  isRecord,
  kindFilter,
  kindMessages,
  openPayload,
  parseProjectBytes,
  type DecodeOptions,
  type ProjectEnvelope,
  type ProjectKind,
  type ProtectionArgs,
} from './envelope';
import { openKindBytes, saveKindBytes, type ProjectFiles } from './fileAccess';
import { EDITOR_LIST_KEYS, emptyLists, pickLists, type EditorItemLists } from './items';

export const FILE_FORMAT_ID = 'halvorne_screenshot';
export const FILE_EXTENSION = 'halvorne_screenshot';
export const FILE_FORMAT_VERSION = 1;

const KIND: ProjectKind = {
  formatId: FILE_FORMAT_ID,
  extension: FILE_EXTENSION,
  version: FILE_FORMAT_VERSION,
  filterName: 'Halvorne Screenshot',
  defaultBase: 'screenshot',
};

export const SCREENSHOT_MESSAGES = kindMessages(
  KIND,
  'Invalid file format. This file is not a valid .halvorne_screenshot file.',
);

export interface ProjectScreenshot {
  dataUrl: string;
  width: number;
  height: number;
}

export interface ProjectWatermark {
  isApplied: boolean;
  /** The editor's watermark settings record, stored as it is. */
  settings: object | null;
}

export interface ScreenshotProjectArgs extends EditorItemLists, ProtectionArgs {
  screenshot: ProjectScreenshot | null;
  watermark: ProjectWatermark;
}

export interface ScreenshotProject {
  screenshot: ProjectScreenshot | null;
  items: Partial<EditorItemLists>;
  watermark: ProjectWatermark;
  version: number;
  createdAt: string;
  modifiedAt: string;
}

export function encodeScreenshotProject(args: ScreenshotProjectArgs, now?: Date): Promise<Uint8Array> {
  const payload = {
    screenshot: args.screenshot,
    items: pickLists(args, EDITOR_LIST_KEYS),
    watermark: { isApplied: args.watermark.isApplied, settings: args.watermark.settings ?? null },
  };
  const placeholders = {
    screenshot: null,
    items: emptyLists(EDITOR_LIST_KEYS),
    watermark: { isApplied: false, settings: null },
  };
  return encodeEnvelope(KIND, payload, placeholders, args, now);
}

export async function exportScreenshotProject(
  args: ScreenshotProjectArgs,
  files: ProjectFiles | null,
): Promise<boolean> {
  const bytes = await encodeScreenshotProject(args);
  return saveKindBytes(files, bytes, defaultFileName(KIND), kindFilter(KIND), 'Screenshot project');
}

export function validateScreenshotFile(value: unknown): value is ProjectEnvelope {
  return hasEnvelopeHeader(value, FILE_FORMAT_ID) && isRecord(value.items);
}

export async function decodeScreenshotEnvelope(
  envelope: unknown,
  options: DecodeOptions = {},
): Promise<ScreenshotProject> {
  if (!validateScreenshotFile(envelope)) throw new Error(SCREENSHOT_MESSAGES.invalid);
  const payload = await openPayload(envelope, SCREENSHOT_MESSAGES, options);

  const items = payload.items;
  if (!isRecord(items) || !itemListsWellFormed(items, EDITOR_LIST_KEYS)) throw new Error(SCREENSHOT_MESSAGES.invalid);
  const screenshot = payload.screenshot ?? null;
  if (screenshot !== null && !isScreenshotRecord(screenshot)) throw new Error(SCREENSHOT_MESSAGES.invalid);
  if (screenshot) checkImage(screenshot.dataUrl);
  checkItemImages(items);
  checkProjectItems(items, EDITOR_LIST_KEYS);
  const watermark = isRecord(payload.watermark)
    ? {
        isApplied: payload.watermark.isApplied === true,
        settings: isRecord(payload.watermark.settings) ? payload.watermark.settings : null,
      }
    : { isApplied: false, settings: null };

  return {
    screenshot,
    items: items as Partial<EditorItemLists>,
    watermark,
    version: envelope.version,
    createdAt: envelope.createdAt,
    modifiedAt: envelope.modifiedAt,
  };
}

const isPixelSide = (v: unknown) => typeof v === 'number' && Number.isFinite(v) && v >= 0 && v <= 1_000_000;

function isScreenshotRecord(value: unknown): value is ProjectScreenshot {
  return isRecord(value) && typeof value.dataUrl === 'string' && isPixelSide(value.width) && isPixelSide(value.height);
}

/** File bytes to the decoded project, with this kind's messages for damaged files. */
export async function readScreenshotProject(
  bytes: Uint8Array,
  options: DecodeOptions = {},
): Promise<ScreenshotProject> {
  return decodeScreenshotEnvelope(await parseProjectBytes(bytes, SCREENSHOT_MESSAGES, options.maxTextBytes), options);
}

export async function importScreenshotProject(
  files: ProjectFiles | null,
  options: DecodeOptions = {},
): Promise<ScreenshotProject | null> {
  const bytes = await openKindBytes(files, kindFilter(KIND), 'Screenshot project');
  return bytes === null ? null : readScreenshotProject(bytes, options);
}
