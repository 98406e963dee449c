import { gzipSync, strToU8 } from 'fflate';
import { describe, expect, it, vi } from 'vitest';
import {
  decodeScreenshotEnvelope,
  decodeVideoEnvelope,
  decodeWhiteboardEnvelope,
  encodeScreenshotProject,
  encodeVideoAnnotationProject,
  encodeWhiteboardProject,
  IMAGE_NOT_ALLOWED_MESSAGE,
  PROJECT_TOO_LARGE_MESSAGE,
  readScreenshotProject,
  readVideoAnnotationProject,
  readWhiteboardProject,
  VIDEO_PATH_FORM_MESSAGE,
} from '.';
import { gunzipToText } from './gzip';
import { PNG_DATA_URL, screenshotArgs, screenshotImage, videoArgs, whiteboardArgs, whiteboardImage } from './testing';

const envelopeOf = async (bytes: Uint8Array) => JSON.parse(await gunzipToText(bytes)) as Record<string, unknown>;
const PNG_BODY = PNG_DATA_URL.slice(PNG_DATA_URL.indexOf(',') + 1);

const hostileImages = [
  'javascript:alert(1)',
  'data:image/svg+xml;base64,PHN2ZyBvbmxvYWQ9YWxlcnQoMSk+',
  'https://tracker.example/pixel.png',
  'file:///etc/passwd',
  'blob:https://example.com/5f1c',
  `data:image/gif;base64,${PNG_BODY}`,
  `data:image/png,${PNG_BODY}`,
  `data:image/png;charset=utf-8;base64,${PNG_BODY}`,
  `DATA:image/png;base64,${PNG_BODY}`,
  ` data:image/png;base64,${PNG_BODY}`,
  '',
];
const allowedImages = [PNG_DATA_URL, `data:image/jpeg;base64,${PNG_BODY}`, `data:image/webp;base64,${PNG_BODY}`];

const exists = async () => true;

/** A picture's header claiming a size, with no pixels behind it. */
const b64 = (bytes: number[]) => btoa(String.fromCharCode(...bytes));
const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
const pngHeader = (w: number, h: number) =>
  `data:image/png;base64,${b64([0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, ...be32(w), ...be32(h), 8, 6, 0, 0, 0])}`;
const jpegHeader = (w: number, h: number) =>
  `data:image/jpeg;base64,${b64([0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, h >> 8, h & 255, w >> 8, w & 255, 1, 1, 0x11, 0, 0xff, 0xd9])}`;
const le24 = (n: number) => [n & 255, (n >> 8) & 255, (n >> 16) & 255];
const webpHeader = (w: number, h: number) =>
  `data:image/webp;base64,${b64([0x52, 0x49, 0x46, 0x46, 30, 0, 0, 0, 0x57, 0x45, 0x42, 0x50, 0x56, 0x50, 0x38, 0x58, 10, 0, 0, 0, 0, 0, 0, 0, ...le24(w - 1), ...le24(h - 1), 0, 0])}`;
const headerBombs = [
  ['a PNG', pngHeader(60000, 60000), '60,000 × 60,000'],
  ['a JPEG', jpegHeader(60000, 60000), '60,000 × 60,000'],
  ['a WebP', webpHeader(16385, 16384), '16,385 × 16,384'],
] as const;

describe('images a project may carry', () => {
  // Every place an image can sit, each tried with every hostile value, in the clear and locked.
  const places = [
    {
      place: 'the screenshot',
      open: async (url: string, password?: string) =>
        readScreenshotProject(
          await encodeScreenshotProject({
            ...screenshotArgs(),
            screenshot: { dataUrl: url, width: 1, height: 1 },
            password,
          }),
          { requestPassword: () => password },
        ),
    },
    {
      place: 'an attached screenshot image',
      open: async (url: string, password?: string) =>
        readScreenshotProject(
          await encodeScreenshotProject({
            ...screenshotArgs(),
            screenshotImages: [{ ...screenshotImage, dataUrl: url }],
            password,
          }),
          { requestPassword: () => password },
        ),
    },
    {
      place: 'a whiteboard image',
      open: async (url: string, password?: string) =>
        readWhiteboardProject(
          await encodeWhiteboardProject({
            ...whiteboardArgs(),
            whiteboardImages: [{ ...whiteboardImage, dataUrl: url }],
            password,
          }),
          { requestPassword: () => password },
        ),
    },
    {
      place: 'the video thumbnail',
      open: async (url: string, password?: string) =>
        readVideoAnnotationProject(
          await encodeVideoAnnotationProject({ ...videoArgs(), thumbnailDataUrl: url, password }),
          { requestPassword: () => password, fileExists: exists },
        ),
    },
  ];

  describe.each(places)('$place', ({ open }) => {
    it.each(hostileImages)('refuses %j', async (url) => {
      await expect(open(url)).rejects.toThrow(IMAGE_NOT_ALLOWED_MESSAGE);
    });
    it('refuses a hostile image inside a locked payload too', async () => {
      await expect(open('javascript:alert(1)', 'pw')).rejects.toThrow(IMAGE_NOT_ALLOWED_MESSAGE);
    });
    it.each(allowedImages)('accepts %s', async (url) => {
      await expect(open(url)).resolves.toBeTruthy();
    });
    it.each(headerBombs)('refuses %s whose header claims more pixels than a picture may have', async (_, url, size) => {
      await expect(open(url)).rejects.toThrow(
        `This project holds a picture of ${size} pixels; at most 16,384 × 16,384 pixels can be opened.`,
      );
    });
    it('admits a picture of exactly the largest size', async () => {
      await expect(open(pngHeader(16384, 16384))).resolves.toBeTruthy();
    });
  });
});

describe('video path of a video project', () => {
  const open = async (videoFilePath: string, fileExists: (path: string) => Promise<boolean> = exists) =>
    decodeVideoEnvelope(
      { ...(await envelopeOf(await encodeVideoAnnotationProject(videoArgs()))), videoFilePath },
      { fileExists },
    );

  it.each([
    'recording.mp4',
    '../../home/user/recording.mp4',
    'http://example.com/clip.mp4',
    'file:///tmp/clip.mp4',
    '/etc/passwd',
    '/tmp/clip.mp4.sh',
    '/tmp/clip.mov',
    '/tmp/clip.mp4\0.png',
    '',
  ])('refuses %j', async (path) => {
    await expect(open(path)).rejects.toThrow(VIDEO_PATH_FORM_MESSAGE);
  });

  it.each(['/tmp/recording_1.mp4', '/home/a b/clip.WEBM', '/tmp/gif_record_2.gif', 'C:\\Users\\a\\clip.mp4'])(
    'accepts %j when the file exists',
    async (path) => {
      const fileExists = vi.fn(exists);
      await expect(open(path, fileExists)).resolves.toMatchObject({ videoFilePath: path });
      expect(fileExists).toHaveBeenCalledWith(path);
    },
  );

  it.each([
    {
      name: 'missing',
      fileExists: async () => false,
      message: "The project's video file was not found: /tmp/gone.mp4",
    },
    {
      name: 'unreachable',
      fileExists: () => Promise.reject(new Error('forbidden path')),
      message: "The project's video file cannot be reached: /tmp/gone.mp4",
    },
  ])('names a $name file', async ({ fileExists, message }) => {
    await expect(open('/tmp/gone.mp4', fileExists)).rejects.toThrow(message);
  });
});

describe('item lists of the wrong shape', () => {
  const cases = [
    { name: 'a list that is text', value: 'shapes' },
    { name: 'a null item', value: [null] },
    { name: 'an item that is a list', value: [[1, 2]] },
    { name: 'an item that is a number', value: [7] },
  ];
  it.each(cases)('screenshot: $name', async ({ value }) => {
    const env = await envelopeOf(await encodeScreenshotProject(screenshotArgs()));
    await expect(
      decodeScreenshotEnvelope({ ...env, items: { ...(env.items as object), shapes: value } }),
    ).rejects.toThrow('Invalid file format. This file is not a valid .halvorne_screenshot file.');
  });
  it.each(cases)('whiteboard: $name', async ({ value }) => {
    const env = await envelopeOf(await encodeWhiteboardProject(whiteboardArgs()));
    await expect(
      decodeWhiteboardEnvelope({ ...env, items: { ...(env.items as object), textItems: value } }),
    ).rejects.toThrow('Invalid file format. This file is not a valid .halvorne whiteboard file.');
  });
  it.each(cases)('video: $name', async ({ value }) => {
    const env = await envelopeOf(await encodeVideoAnnotationProject(videoArgs()));
    await expect(
      decodeVideoEnvelope({ ...env, items: { ...(env.items as object), penStrokes: value } }, { fileExists: exists }),
    ).rejects.toThrow('Invalid .halvorne_video file.');
  });

  it('keeps an own "__proto__" member as plain data', async () => {
    const env = await envelopeOf(await encodeScreenshotProject(screenshotArgs()));
    const text = JSON.stringify(env).replace('"items":{', '"items":{"__proto__":{"polluted":true},');
    const decoded = await readScreenshotProject(gzipSync(strToU8(text)));
    expect(({} as Record<string, unknown>).polluted).toBeUndefined();
    expect(decoded.items.shapes).toHaveLength(1);
  });
});

describe('decompressed size', () => {
  // The cap is the same code whatever its size; content.slow.test.ts runs a bomb over the real one.
  it('refuses a gzip bomb with its own message rather than a damaged-file one', async () => {
    const bomb = gzipSync(new Uint8Array(2 * 1024 * 1024), { level: 1 });
    const small = { maxTextBytes: 1024 * 1024 };
    await expect(readScreenshotProject(bomb, small)).rejects.toThrow(PROJECT_TOO_LARGE_MESSAGE);
    await expect(readWhiteboardProject(bomb, small)).rejects.toThrow(PROJECT_TOO_LARGE_MESSAGE);
    await expect(readVideoAnnotationProject(bomb, small)).rejects.toThrow(PROJECT_TOO_LARGE_MESSAGE);
  });
});
