import { gzipSync, strToU8 } from 'fflate';
import { describe, expect, it } from 'vitest';
import { openProjectFile, type ProjectDecoders, type ProjectOpenerDeps } from './openProjectFile';
import {
  encodeScreenshotProject,
  encodeVideoAnnotationProject,
  encodeWhiteboardProject,
  PROJECT_TOO_LARGE_MESSAGE,
  ProjectTooLargeError,
} from '../../projects';
import { screenshotArgs, videoArgs, whiteboardArgs } from '../../projects/testing';
import { textAt } from '../../engine/model/testing';
import { loadProjectReaders } from './projectSource';

const { decoders: projectDecoders, unpacker: projectUnpacker } = await loadProjectReaders();

class ExpiredError extends Error {}
class PasswordCancelledError extends Error {}

const gz = (value: unknown) => gzipSync(strToU8(typeof value === 'string' ? value : JSON.stringify(value)));

function opener(
  bytes: Uint8Array | null,
  overrides: Partial<ProjectDecoders> = {},
  inShell = true,
  unpack = projectUnpacker.unpack,
  requestPassword: (attempt: number) => Promise<string | null> = async () => null,
) {
  const log: string[] = [];
  const decoders: ProjectDecoders = {
    decodeWhiteboardEnvelope: async () => ({
      items: { shapes: [{ id: 'a' }] },
      canvas: { zoom: 0.5, panX: 120, panY: -40 },
    }),
    decodeScreenshotEnvelope: async () => ({
      items: { shapes: [] },
      screenshot: { dataUrl: 'data:image/png;base64,AA==', width: 3, height: 2 },
      watermark: { isApplied: true },
    }),
    decodeVideoEnvelope: async () => ({ items: {}, videoFilePath: '/v/a.mp4', durationMs: 900 }),
    isExpired: (e) => e instanceof ExpiredError,
    isPasswordCancelled: (e) => e instanceof PasswordCancelledError,
    failureNotice: projectDecoders.failureNotice,
    ...overrides,
  };
  const deps: ProjectOpenerDeps = {
    pickFile: async () => bytes,
    inShell,
    resizeWindow: async (s) => void log.push(`size ${s.width}x${s.height}`),
    decoders,
    unpacker: { ...projectUnpacker, unpack },
    requestPassword,
    switchToWhiteboardMode: async () => void log.push('whiteboard'),
    switchToEditorMode: async () => void log.push('editor'),
    openVideoAnnotation: async (p, o) => void log.push(`video ${p} ${o.durationMs}`),
    loadWhiteboard: (items, canvas) => void log.push(`load whiteboard ${Object.keys(items)} ${JSON.stringify(canvas)}`),
    loadEditor: (items) => void log.push(`load editor ${Object.keys(items).sort()}`),
    updateScreenshot: (_, w, h) => void log.push(`screenshot ${w}x${h}`),
    setWatermark: (on) => void log.push(`watermark ${on}`),
    alert: (m) => void log.push(`alert ${m}`),
    errorToast: (m) => void log.push(`toast ${m}`),
    logError: (m) => void log.push(`error ${m.split(':')[0]}`),
  };
  return { run: () => openProjectFile(deps), log };
}

const protectedShot = { format: 'halvorne_screenshot', version: 1, security: { content: { iv: 'x' } } };

describe('opening a project from the launcher', () => {
  it.each<[string, Uint8Array | null, Partial<ProjectDecoders>, string[]]>([
    ['a cancelled choice', null, {}, []],
    [
      'plain JSON, not gzip',
      strToU8('{"format":"halvorne"}'),
      {},
      [
        'error Failed to decompress file',
        "alert Could not read file. Make sure it's a valid .halvorne, .halvorne_screenshot, or .halvorne_video file.",
      ],
    ],
    ['gzip holding no JSON', gz('hello'), {}, ['alert Invalid file format.']],
    ['gzip holding a JSON number', gz('42'), {}, ['alert Invalid file format.']],
    ['an unknown format', gz({ format: 'foo' }), {}, ['toast Unrecognized file format.']],
    [
      'a whiteboard project',
      gz({ format: 'halvorne' }),
      {},
      ['whiteboard', 'load whiteboard shapes {"zoom":0.5,"panX":120,"panY":-40}'],
    ],
    [
      'a screenshot project',
      gz({ format: 'halvorne_screenshot' }),
      {},
      ['editor', 'screenshot 3x2', 'load editor screenshotImages,shapes,whiteboardImages', 'watermark true'],
    ],
    [
      'a video project',
      gz({ format: 'halvorne_video' }),
      {},
      ['video /v/a.mp4 900', 'load editor screenshotImages,whiteboardImages'],
    ],
    [
      'an expired project',
      gz({ format: 'halvorne' }),
      {
        decodeWhiteboardEnvelope: async () => {
          throw new ExpiredError('This file expired on 1/2/2025');
        },
      },
      ['toast This file expired on 1/2/2025'],
    ],
    [
      'a corrupt project',
      gz({ format: 'halvorne' }),
      {
        decodeWhiteboardEnvelope: async () => {
          throw new Error('bad items');
        },
      },
      ['error Failed to load project', 'toast Could not open this file.'],
    ],
  ])('%s', async (_, bytes, overrides, expected) => {
    const o = opener(bytes, overrides);
    await o.run();
    expect(o.log).toEqual(expected);
  });

  it('a protected file grows the window for the prompt; cancelling says nothing and restores the launcher', async () => {
    const o = opener(gz(protectedShot), {
      decodeScreenshotEnvelope: async () => {
        throw new PasswordCancelledError('cancelled');
      },
    });
    await o.run();
    expect(o.log).toEqual(['size 600x560', 'size 630x122']);
  });

  it('a protected file opened with its password keeps the editor size', async () => {
    const o = opener(gz(protectedShot));
    await o.run();
    expect(o.log.slice(0, 2)).toEqual(['size 600x560', 'editor']);
    expect(o.log).not.toContain('size 630x122');
  });

  it('outside the shell the window is not resized', async () => {
    const o = opener(gz(protectedShot), {}, false);
    await o.run();
    expect(o.log[0]).toBe('editor');
  });

  it('a file that unpacks past the ceiling stops with its own message', async () => {
    // The ceiling itself is the project reader's (and tested there); here, what the launcher says.
    const o = opener(gz({ format: 'halvorne' }), {}, true, async () => {
      throw new ProjectTooLargeError();
    });
    await o.run();
    expect(o.log).toEqual(['error Failed to decompress file', `alert ${PROJECT_TOO_LARGE_MESSAGE}`]);
  });

  it.each([
    ['its password', 'hunter2', ['size 600x560', 'editor', 'screenshot 1x1']],
    ['a cancelled prompt', null, ['size 600x560', 'size 630x122']],
  ])('a password-protected screenshot project of the project format, with %s', async (_, answer, expected) => {
    const PNG =
      'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
    const empty = {
      shapes: [],
      penStrokes: [],
      highlighterStrokes: [],
      lineStrokes: [],
      arrowStrokes: [],
      textItems: [],
      screenshotImages: [],
      effectRegions: [],
    };
    const file = await encodeScreenshotProject({
      ...empty,
      screenshot: { dataUrl: PNG, width: 1, height: 1 },
      watermark: { isApplied: false, settings: null },
      password: 'hunter2',
    });
    const o = opener(file, projectDecoders, true, projectUnpacker.unpack, async () => answer);
    await o.run();
    expect(o.log.slice(0, expected.length)).toEqual(expected);
    expect(o.log.filter((l) => l.startsWith('toast') || l.startsWith('alert') || l.startsWith('error'))).toEqual([]);
  });

  // Files the loader refuses, opened through the real readers: the person reads the loader's reason.
  const bomb = `data:image/png;base64,${btoa(String.fromCharCode(0x89, 0x50, 0x4e, 0x47, 13, 10, 26, 10, 0, 0, 0, 13, 0x49, 0x48, 0x44, 0x52, 0, 0, 0xea, 0x60, 0, 0, 0xea, 0x60, 8, 6, 0, 0, 0))}`;
  it.each<[string, () => Promise<Uint8Array>, string]>([
    [
      'a whiteboard text of font size 1,000,000',
      () => encodeWhiteboardProject({ ...whiteboardArgs(), textItems: [textAt('t', 1, { fontSize: 1e6 })] }),
      'textItems[0].fontSize must be a number from 0 to 2000, found 1000000',
    ],
    [
      'a screenshot project of 100,001 items',
      () =>
        encodeScreenshotProject({
          ...screenshotArgs(),
          textItems: Array.from({ length: 99_997 }, (_, i) => textAt(`t${i}`, i)),
        }),
      'holds 100,001 items; at most 100,000 can be opened',
    ],
    [
      'a screenshot whose header claims 60000 × 60000 pixels',
      () => encodeScreenshotProject({ ...screenshotArgs(), screenshot: { dataUrl: bomb, width: 1, height: 1 } }),
      'a picture of 60,000 × 60,000 pixels',
    ],
    [
      'a video project with a link in place of its thumbnail',
      () => encodeVideoAnnotationProject({ ...videoArgs(), thumbnailDataUrl: 'https://example.com/a.png' }),
      'not a PNG, JPEG or WebP data URL',
    ],
  ])('%s is refused with its reason', async (_, file, reason) => {
    const o = opener(await file(), projectDecoders);
    await o.run();
    const toasts = o.log.filter((l) => l.startsWith('toast'));
    expect(toasts).toHaveLength(1);
    expect(toasts[0]).toContain(reason);
  });
});
