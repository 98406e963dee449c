import { gzipSync, strToU8 } from 'fflate';
import { describe, expect, it } from 'vitest';
import { openProjectFile, type ProjectDecoders, type ProjectOpenerDeps } from './openProjectFile';
import { encodeScreenshotProject, PROJECT_TOO_LARGE_MESSAGE, ProjectTooLargeError } from '../../projects';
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
});
