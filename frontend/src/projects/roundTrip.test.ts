import { gunzipSync, strFromU8 } from 'fflate';
import { describe, expect, it, vi } from 'vitest';
import {
  encodeScreenshotProject,
  encodeVideoAnnotationProject,
  encodeWhiteboardProject,
  ExpiredError,
  PasswordCancelledError,
  readScreenshotProject,
  readVideoAnnotationProject,
  readWhiteboardProject,
  type DecodeOptions,
} from '.';
import { anHourAgo, inAnHour, screenshotArgs, videoArgs, whiteboardArgs } from './testing';

const PASSWORD = 'correct horse';
type Protection = { password?: string; expiresAt?: string | null };
const exists = async () => true;

const kinds = [
  {
    kind: 'screenshot',
    write: (p: Protection, now?: Date) => encodeScreenshotProject({ ...screenshotArgs(), ...p }, now),
    read: (b: Uint8Array, o: DecodeOptions) => readScreenshotProject(b, o),
    expected: () => {
      const { screenshot, watermark, ...rest } = screenshotArgs();
      return { screenshot, watermark, items: pickItems(rest, 'screenshotImages') };
    },
    placeholders: { screenshot: null, watermark: { isApplied: false, settings: null } },
  },
  {
    kind: 'whiteboard',
    write: (p: Protection, now?: Date) => encodeWhiteboardProject({ ...whiteboardArgs(), ...p }, now),
    read: (b: Uint8Array, o: DecodeOptions) => readWhiteboardProject(b, o),
    expected: () => {
      const { canvas, ...rest } = whiteboardArgs();
      return { canvas, items: pickItems(rest, 'whiteboardImages') };
    },
    placeholders: { canvas: { zoom: 1, panX: 0, panY: 0 } },
  },
  {
    kind: 'video annotation',
    write: (p: Protection, now?: Date) => encodeVideoAnnotationProject({ ...videoArgs(), ...p }, now),
    read: (b: Uint8Array, o: DecodeOptions) => readVideoAnnotationProject(b, { ...o, fileExists: exists }),
    expected: () => {
      const { videoFilePath, mediaKind, durationMs, thumbnailDataUrl, ...rest } = videoArgs();
      return { videoFilePath, mediaKind, durationMs, thumbnailDataUrl, items: pickItems(rest, 'screenshotImages') };
    },
    placeholders: { videoFilePath: '', mediaKind: 'video', durationMs: null, thumbnailDataUrl: null },
  },
] as const;

function pickItems(rest: Record<string, unknown>, images: string) {
  const keys = [
    'shapes',
    'penStrokes',
    'highlighterStrokes',
    'lineStrokes',
    'arrowStrokes',
    'textItems',
    images,
    'effectRegions',
  ];
  return Object.fromEntries(keys.map((k) => [k, rest[k]]));
}

const protections = [
  { name: 'plain', password: undefined, expiry: false },
  { name: 'expiry', password: undefined, expiry: true },
  { name: 'password', password: PASSWORD, expiry: false },
  { name: 'password and expiry', password: PASSWORD, expiry: true },
];

const visible = (bytes: Uint8Array) => JSON.parse(strFromU8(gunzipSync(bytes))) as Record<string, unknown>;

describe.each(kinds)('$kind project', ({ write, read, expected, placeholders }) => {
  it.each(protections)('round-trips with protection: $name', async ({ password, expiry }) => {
    const bytes = await write({ password, expiresAt: expiry ? inAnHour() : null });
    const requestPassword = vi.fn(() => PASSWORD);
    const project = await read(bytes, { requestPassword });
    expect(project).toMatchObject(expected());
    expect(requestPassword).toHaveBeenCalledTimes(password ? 1 : 0);

    const envelope = visible(bytes);
    expect('security' in envelope).toBe(Boolean(password || expiry));
    if (password) {
      // Nothing of the work shows through a locked file: only placeholders and empty lists.
      expect(envelope).toMatchObject(placeholders);
      expect(Object.values(envelope.items as Record<string, unknown[]>).every((l) => l.length === 0)).toBe(true);
      expect(Object.keys(envelope.items as object)).toHaveLength(8);
    } else {
      expect(envelope).toMatchObject(expected());
    }
  });

  it('writes exactly the eight lists of its kind, in order, and never the editor-only ones', async () => {
    const extra = {
      spotlights: [{ id: 's', x: 0, y: 0, width: 20, height: 20, shape: 'circle', dimOpacity: 50 }],
      zooms: [],
    };
    const envelope = visible(await write({ ...extra } as Protection));
    const images = 'canvas' in envelope ? 'whiteboardImages' : 'screenshotImages';
    expect(Object.keys(envelope.items as object)).toEqual([
      'shapes',
      'penStrokes',
      'highlighterStrokes',
      'lineStrokes',
      'arrowStrokes',
      'textItems',
      images,
      'effectRegions',
    ]);
  });

  it('writes the envelope members in order, with the same time stamp twice', async () => {
    const now = new Date('2026-03-04T05:06:07.089Z');
    const envelope = visible(await write({ password: PASSWORD, expiresAt: inAnHour() }, now));
    const keys = Object.keys(envelope);
    expect(keys.slice(0, 4)).toEqual(['format', 'version', 'createdAt', 'modifiedAt']);
    expect(keys.at(-1)).toBe('security');
    expect(envelope.createdAt).toBe('2026-03-04T05:06:07.089Z');
    expect(envelope.modifiedAt).toBe(envelope.createdAt);
  });

  it('treats an empty password as none: the file stays readable instead of locking placeholders', async () => {
    const bytes = await write({ password: '' });
    expect('security' in visible(bytes)).toBe(false);
    expect(await read(bytes, {})).toMatchObject(expected());
  });

  it.each([
    { name: 'expiry only', password: undefined },
    { name: 'password and expiry', password: PASSWORD },
  ])('refuses an expired file before asking for a password ($name)', async ({ password }) => {
    const expiresAt = anHourAgo();
    const bytes = await write({ password, expiresAt });
    const requestPassword = vi.fn(() => PASSWORD);
    const error = await read(bytes, { requestPassword }).catch((e: unknown) => e);
    expect(error).toBeInstanceOf(ExpiredError);
    expect((error as Error).name).toBe('ExpiredError');
    expect((error as Error).message).toBe(`This file expired on ${new Date(expiresAt).toLocaleString()}`);
    expect((error as ExpiredError).expiresAt).toBe(new Date(expiresAt).toLocaleString());
    expect(requestPassword).not.toHaveBeenCalled();
  });

  it('asks again after a wrong password, counting attempts from 0, and cancels on null', async () => {
    const bytes = await write({ password: PASSWORD });
    const answers = ['wrong', 'also wrong', PASSWORD];
    const requestPassword = vi.fn((attempt: number) => answers[attempt]);
    await expect(read(bytes, { requestPassword })).resolves.toMatchObject(expected());
    expect(requestPassword.mock.calls.map(([n]) => n)).toEqual([0, 1, 2]);

    const cancel = vi.fn((attempt: number) => (attempt === 0 ? 'wrong' : null));
    await expect(read(bytes, { requestPassword: cancel })).rejects.toThrow(new PasswordCancelledError());
    await expect(read(bytes, {})).rejects.toMatchObject({
      name: 'PasswordCancelledError',
      message: 'Password entry cancelled',
    });
  });
});
