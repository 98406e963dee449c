// Whiteboard projects: the view record and the whiteboard's items.
import { checkItemImages, itemListsWellFormed } from './content';
import { checkCanvasView, checkProjectItems } from './itemChecks';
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
import { emptyLists, pickLists, WHITEBOARD_LIST_KEYS, type WhiteboardItemLists } from './items';

export const FILE_FORMAT_ID = 'halvorne';
export const FILE_EXTENSION = 'halvorne';
export const FILE_FORMAT_VERSION = 1;

const KIND: ProjectKind = {
  formatId: FILE_FORMAT_ID,
  extension: FILE_EXTENSION,
  version: FILE_FORMAT_VERSION,
  filterName: 'Halvorne Whiteboard',
  defaultBase: 'whiteboard',
};

export const WHITEBOARD_MESSAGES = kindMessages(
  KIND,
  'Invalid file format. This file is not a valid .halvorne whiteboard file.',
);

export interface WhiteboardCanvasView {
  zoom: number;
  panX: number;
  panY: number;
}

export interface WhiteboardProjectArgs extends WhiteboardItemLists, ProtectionArgs {
  canvas: WhiteboardCanvasView;
}

export interface WhiteboardProject {
  canvas: WhiteboardCanvasView;
  items: WhiteboardItemLists;
  version: number;
  createdAt: string;
  modifiedAt: string;
}

export function encodeWhiteboardProject(args: WhiteboardProjectArgs, now?: Date): Promise<Uint8Array> {
  const payload = {
    canvas: { zoom: args.canvas.zoom, panX: args.canvas.panX, panY: args.canvas.panY },
    items: pickLists(args, WHITEBOARD_LIST_KEYS),
  };
  const placeholders = { canvas: { zoom: 1, panX: 0, panY: 0 }, items: emptyLists(WHITEBOARD_LIST_KEYS) };
  return encodeEnvelope(KIND, payload, placeholders, args, now);
}

export async function exportWhiteboard(args: WhiteboardProjectArgs, files: ProjectFiles | null): Promise<boolean> {
  const bytes = await encodeWhiteboardProject(args);
  return saveKindBytes(files, bytes, defaultFileName(KIND), kindFilter(KIND), 'Whiteboard');
}

function isCanvasView(value: unknown): value is WhiteboardCanvasView {
  return (
    isRecord(value) &&
    typeof value.zoom === 'number' &&
    typeof value.panX === 'number' &&
    typeof value.panY === 'number'
  );
}

function hasAllLists(items: unknown): items is Record<string, unknown> {
  return isRecord(items) && WHITEBOARD_LIST_KEYS.every((key) => Array.isArray(items[key]));
}

export function validateWhiteboardFile(value: unknown): value is ProjectEnvelope {
  return hasEnvelopeHeader(value, FILE_FORMAT_ID) && isCanvasView(value.canvas) && hasAllLists(value.items);
}

export async function decodeWhiteboardEnvelope(
  envelope: unknown,
  options: DecodeOptions = {},
): Promise<WhiteboardProject> {
  if (!validateWhiteboardFile(envelope)) throw new Error(WHITEBOARD_MESSAGES.invalid);
  const payload = await openPayload(envelope, WHITEBOARD_MESSAGES, options);

  const { canvas, items } = payload;
  if (!isCanvasView(canvas) || !hasAllLists(items) || !itemListsWellFormed(items, WHITEBOARD_LIST_KEYS))
    throw new Error(WHITEBOARD_MESSAGES.invalid);
  checkItemImages(items);
  checkProjectItems(items, WHITEBOARD_LIST_KEYS);
  checkCanvasView(canvas);
  return {
    canvas,
    // The file's records are taken as items once their lists are arrays of objects.
    items: items as WhiteboardItemLists,
    version: envelope.version,
    createdAt: envelope.createdAt,
    modifiedAt: envelope.modifiedAt,
  };
}

export async function readWhiteboardProject(
  bytes: Uint8Array,
  options: DecodeOptions = {},
): Promise<WhiteboardProject> {
  return decodeWhiteboardEnvelope(await parseProjectBytes(bytes, WHITEBOARD_MESSAGES, options.maxTextBytes), options);
}

export async function importWhiteboard(
  files: ProjectFiles | null,
  options: DecodeOptions = {},
): Promise<WhiteboardProject | null> {
  const bytes = await openKindBytes(files, kindFilter(KIND), 'Whiteboard');
  return bytes === null ? null : readWhiteboardProject(bytes, options);
}
