// Video-annotation projects: the path of the recording (the media stays on disk), a still of it,
// and the annotations drawn over it.
import { checkImage, checkItemImages, checkVideoPath, itemListsWellFormed } from './content';
import { checkProjectItems } from './itemChecks';
import {
  defaultFileName,
  encodeEnvelope,
  isRecord,
  kindFilter,
  parseProjectBytes,
  type DecodeOptions,
  type ProjectEnvelope,
  type ProjectKind,
  type ProtectionArgs,
} from './envelope';
import { openKindBytes, saveKindBytes, type ProjectFiles } from './fileAccess';
import { gunzipToText } from './gzip';
import { EDITOR_LIST_KEYS, emptyLists, pickLists, type EditorItemLists } from './items';
import { unwrapProjectSecurity } from './security/block';

export const VIDEO_FILE_FORMAT_ID = 'halvorne_video';
export const VIDEO_FILE_EXTENSION = 'halvorne_video';
export const VIDEO_FILE_FORMAT_VERSION = 1;

const KIND: ProjectKind = {
  formatId: VIDEO_FILE_FORMAT_ID,
  extension: VIDEO_FILE_EXTENSION,
  version: VIDEO_FILE_FORMAT_VERSION,
  filterName: 'Halvorne Video Annotation',
  defaultBase: 'video-annotation',
};

export const VIDEO_INVALID_MESSAGE = 'Invalid .halvorne_video file.';

export type MediaKind = 'video' | 'gif';

export interface VideoProjectArgs extends EditorItemLists, ProtectionArgs {
  videoFilePath: string;
  mediaKind: MediaKind;
  durationMs: number | null;
  thumbnailDataUrl: string | null;
}

export interface VideoProject {
  videoFilePath: string;
  mediaKind: MediaKind;
  durationMs: number | null;
  thumbnailDataUrl: string | null;
  items: Partial<EditorItemLists>;
}

export interface VideoDecodeOptions extends DecodeOptions {
  /** How the video path is checked for an existing file; by default the shell's file system, and
   *  no check in a plain browser. */
  fileExists?: ((path: string) => Promise<boolean>) | null;
}

export function encodeVideoAnnotationProject(args: VideoProjectArgs, now?: Date): Promise<Uint8Array> {
  const payload = {
    videoFilePath: args.videoFilePath,
    mediaKind: args.mediaKind,
    durationMs: args.durationMs ?? null,
    thumbnailDataUrl: args.thumbnailDataUrl ?? null,
    items: pickLists(args, EDITOR_LIST_KEYS),
  };
  const placeholders = {
    videoFilePath: '',
    mediaKind: 'video',
    durationMs: null,
    thumbnailDataUrl: null,
    items: emptyLists(EDITOR_LIST_KEYS),
  };
  return encodeEnvelope(KIND, payload, placeholders, args, now);
}

export async function exportVideoAnnotationProject(
  args: VideoProjectArgs,
  files: ProjectFiles | null,
): Promise<boolean> {
  return saveKindBytes(files, await encodeVideoAnnotationProject(args), defaultFileName(KIND), kindFilter(KIND));
}

function validateVideoFile(value: unknown): value is ProjectEnvelope {
  return (
    isRecord(value) &&
    value.format === VIDEO_FILE_FORMAT_ID &&
    typeof value.version === 'number' &&
    typeof value.videoFilePath === 'string' &&
    isRecord(value.items)
  );
}

export async function decodeVideoEnvelope(envelope: unknown, options: VideoDecodeOptions = {}): Promise<VideoProject> {
  if (!validateVideoFile(envelope)) throw new Error(VIDEO_INVALID_MESSAGE);
  let payload: Record<string, unknown> = envelope;
  if (envelope.security) {
    const hidden = await unwrapProjectSecurity(envelope.security, gunzipToText, options.requestPassword);
    if (hidden !== null) payload = JSON.parse(hidden) as Record<string, unknown>;
    if (!isRecord(payload)) throw new Error(VIDEO_INVALID_MESSAGE);
  }

  const items = payload.items ?? emptyLists(EDITOR_LIST_KEYS);
  const mediaKind = payload.mediaKind ?? 'video';
  const durationMs = payload.durationMs ?? null;
  const thumbnailDataUrl = payload.thumbnailDataUrl ?? null;
  if (!isRecord(items) || !itemListsWellFormed(items, EDITOR_LIST_KEYS)) throw new Error(VIDEO_INVALID_MESSAGE);
  if ((mediaKind !== 'video' && mediaKind !== 'gif') || (durationMs !== null && typeof durationMs !== 'number'))
    throw new Error(VIDEO_INVALID_MESSAGE);
  if (thumbnailDataUrl !== null) checkImage(thumbnailDataUrl);
  checkItemImages(items);
  checkProjectItems(items, EDITOR_LIST_KEYS);
  const videoFilePath = await checkVideoPath(payload.videoFilePath, options.fileExists ?? null);

  return {
    videoFilePath,
    mediaKind,
    durationMs,
    thumbnailDataUrl: thumbnailDataUrl as string | null,
    items: items as Partial<EditorItemLists>,
  };
}

export async function readVideoAnnotationProject(
  bytes: Uint8Array,
  options: VideoDecodeOptions = {},
): Promise<VideoProject> {
  return decodeVideoEnvelope(await parseProjectBytes(bytes, undefined, options.maxTextBytes), options);
}

/** With the app's files the video path is checked on disk unless `options` says otherwise. */
export async function importVideoAnnotationProject(
  files: ProjectFiles | null,
  options: VideoDecodeOptions = {},
): Promise<VideoProject | null> {
  const bytes = await openKindBytes(files, kindFilter(KIND));
  const fileExists = options.fileExists === undefined ? (files?.exists ?? null) : options.fileExists;
  return bytes === null ? null : readVideoAnnotationProject(bytes, { ...options, fileExists });
}
