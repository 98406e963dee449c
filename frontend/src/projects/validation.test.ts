import { gzipSync, strToU8 } from 'fflate';
import { describe, expect, it } from 'vitest';
import {
  decodeScreenshotEnvelope,
  decodeVideoEnvelope,
  decodeWhiteboardEnvelope,
  encodeScreenshotProject,
  encodeVideoAnnotationProject,
  encodeWhiteboardProject,
  readScreenshotProject,
  readVideoAnnotationProject,
  readWhiteboardProject,
  validateScreenshotFile,
  validateWhiteboardFile,
} from '.';
import { gunzipToText } from './gzip';
import { screenshotArgs, videoArgs, whiteboardArgs } from './testing';

const envelopeOf = async (bytes: Uint8Array) => JSON.parse(await gunzipToText(bytes)) as Record<string, unknown>;
const screenshot = async () => envelopeOf(await encodeScreenshotProject(screenshotArgs()));
const whiteboard = async () => envelopeOf(await encodeWhiteboardProject(whiteboardArgs()));
const video = async () => envelopeOf(await encodeVideoAnnotationProject(videoArgs()));
const withItems = (env: Record<string, unknown>, change: (items: Record<string, unknown>) => void) => {
  const items = { ...(env.items as Record<string, unknown>) };
  change(items);
  return { ...env, items };
};

const SCREENSHOT_INVALID = 'Invalid file format. This file is not a valid .halvorne_screenshot file.';
const WHITEBOARD_INVALID = 'Invalid file format. This file is not a valid .halvorne whiteboard file.';
const VIDEO_INVALID = 'Invalid .halvorne_video file.';

describe('envelope validation', () => {
  it.each([
    { name: 'a whole screenshot file', make: screenshot, ok: true },
    { name: 'version 0', make: async () => ({ ...(await screenshot()), version: 0 }), ok: false },
    { name: 'version as text', make: async () => ({ ...(await screenshot()), version: '1' }), ok: false },
    { name: 'no modifiedAt', make: async () => ({ ...(await screenshot()), modifiedAt: undefined }), ok: false },
    { name: 'items null', make: async () => ({ ...(await screenshot()), items: null }), ok: false },
    { name: 'a whiteboard file', make: whiteboard, ok: false },
    {
      name: 'a missing list (accepted)',
      make: async () => withItems(await screenshot(), (i) => delete i.penStrokes),
      ok: true,
    },
    { name: 'an array', make: async () => [], ok: false },
  ])('screenshot: $name', async ({ make, ok }) => {
    expect(validateScreenshotFile(await make())).toBe(ok);
  });

  it.each([
    { name: 'a whole whiteboard file', make: whiteboard, ok: true },
    { name: 'version 0', make: async () => ({ ...(await whiteboard()), version: 0 }), ok: false },
    { name: 'a missing list', make: async () => withItems(await whiteboard(), (i) => delete i.penStrokes), ok: false },
    {
      name: 'a list that is not an array',
      make: async () => withItems(await whiteboard(), (i) => (i.shapes = {})),
      ok: false,
    },
    { name: 'no canvas', make: async () => ({ ...(await whiteboard()), canvas: null }), ok: false },
    {
      name: 'zoom as text',
      make: async () => ({ ...(await whiteboard()), canvas: { zoom: '1', panX: 0, panY: 0 } }),
      ok: false,
    },
    { name: 'a screenshot file', make: screenshot, ok: false },
  ])('whiteboard: $name', async ({ make, ok }) => {
    expect(validateWhiteboardFile(await make())).toBe(ok);
  });

  it('accepts a video file of version 0', async () => {
    const decoded = await decodeVideoEnvelope({ ...(await video()), version: 0 }, { fileExists: async () => true });
    expect(decoded.videoFilePath).toBe(videoArgs().videoFilePath);
  });

  it('fills the video defaults for missing members', async () => {
    const { mediaKind: _m, durationMs: _d, thumbnailDataUrl: _t, ...rest } = await video();
    const decoded = await decodeVideoEnvelope(rest, { fileExists: async () => true });
    expect(decoded).toMatchObject({ mediaKind: 'video', durationMs: null, thumbnailDataUrl: null });
  });

  it.each([
    { name: 'screenshot', decode: decodeScreenshotEnvelope, message: SCREENSHOT_INVALID, foreign: whiteboard },
    { name: 'whiteboard', decode: decodeWhiteboardEnvelope, message: WHITEBOARD_INVALID, foreign: screenshot },
    { name: 'video', decode: decodeVideoEnvelope, message: VIDEO_INVALID, foreign: screenshot },
  ])('$name import refuses another kind with its own message', async ({ decode, message, foreign }) => {
    await expect(decode(await foreign(), {})).rejects.toThrow(message);
  });
});

describe('damaged files', () => {
  const notGzip = strToU8('{"format":"halvorne"}');
  const notJson = gzipSync(strToU8('{"format": halvorne'));

  it.each([
    {
      kind: 'screenshot',
      read: readScreenshotProject,
      bytes: notGzip,
      message: 'Failed to decompress file. The file may be corrupted or not a valid .halvorne_screenshot file.',
    },
    {
      kind: 'whiteboard',
      read: readWhiteboardProject,
      bytes: notGzip,
      message: 'Failed to decompress file. The file may be corrupted or not a valid .halvorne file.',
    },
    {
      kind: 'screenshot',
      read: readScreenshotProject,
      bytes: notJson,
      message: 'Failed to parse file contents. The file may be corrupted.',
    },
    {
      kind: 'whiteboard',
      read: readWhiteboardProject,
      bytes: notJson,
      message: 'Failed to parse file contents. The file may be corrupted.',
    },
  ])('$kind: $message', async ({ read, bytes, message }) => {
    await expect(read(bytes, {})).rejects.toThrow(new Error(message));
  });

  it('video passes the underlying errors on unchanged', async () => {
    const inflateError = await readVideoAnnotationProject(notGzip).catch((e: unknown) => e);
    expect(inflateError).toBeInstanceOf(Error);
    expect((inflateError as Error).message).not.toMatch(/^Failed to decompress file/);
    await expect(readVideoAnnotationProject(notJson)).rejects.toBeInstanceOf(SyntaxError);
  });
});
