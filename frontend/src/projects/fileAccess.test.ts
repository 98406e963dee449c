import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { desktopFiles, setShellTransport } from '../core';
import { createFakeShell, type FakeShell } from '../core/fake-shell';
import {
  decodeVideoEnvelope,
  encodeVideoAnnotationProject,
  exportScreenshotProject,
  exportVideoAnnotationProject,
  exportWhiteboard,
  importScreenshotProject,
  importVideoAnnotationProject,
  importWhiteboard,
} from '.';
import { bytesToBase64 } from './base64';
import { gunzipToText } from './gzip';
import { screenshotArgs, videoArgs, whiteboardArgs } from './testing';

let shell: FakeShell;
let written: Map<string, Uint8Array>;

beforeEach(() => {
  shell = createFakeShell();
  written = new Map();
  shell.handle('plugin:fs|write_file', (body, call) => {
    written.set(decodeURIComponent(call.headers.path), new Uint8Array(body as Uint8Array));
  });
  shell.handle('plugin:fs|read_file', (args) => bytesToBase64(written.get((args as { path: string }).path)!));
  shell.handle('plugin:fs|exists', (args) => (args as { path: string }).path === videoArgs().videoFilePath);
  setShellTransport(shell);
  vi.spyOn(console, 'error').mockImplementation(() => {});
});
afterEach(() => {
  setShellTransport(null);
  vi.restoreAllMocks();
});

const kinds = [
  {
    kind: 'screenshot',
    save: () => exportScreenshotProject(screenshotArgs(), desktopFiles()),
    open: () => importScreenshotProject(desktopFiles()),
    name: 'screenshot.halvorne_screenshot',
    filter: { name: 'Halvorne Screenshot', extensions: ['halvorne_screenshot'] },
    logged: true,
  },
  {
    kind: 'whiteboard',
    save: () => exportWhiteboard(whiteboardArgs(), desktopFiles()),
    open: () => importWhiteboard(desktopFiles()),
    name: 'whiteboard.halvorne',
    filter: { name: 'Halvorne Whiteboard', extensions: ['halvorne'] },
    logged: true,
  },
  {
    kind: 'video annotation',
    save: () => exportVideoAnnotationProject(videoArgs(), desktopFiles()),
    open: () => importVideoAnnotationProject(desktopFiles()),
    name: 'video-annotation.halvorne_video',
    filter: { name: 'Halvorne Video Annotation', extensions: ['halvorne_video'] },
    logged: false,
  },
];

describe.each(kinds)('$kind project in the shell', ({ save, open, name, filter, logged }) => {
  it('saves through the save dialog and opens through the open dialog', async () => {
    shell.handle('plugin:dialog|save', () => `/home/u/${name}`);
    shell.handle('plugin:dialog|open', () => `/home/u/${name}`);
    expect(await save()).toBe(true);
    expect(shell.callsOf('plugin:dialog|save')[0].args).toEqual({ defaultPath: name, filters: [filter] });
    expect(JSON.parse(await gunzipToText(written.get(`/home/u/${name}`)!)).format).toBe(filter.extensions[0]);

    expect(await open()).toMatchObject({ items: { shapes: [expect.objectContaining({ type: 'rectangle' })] } });
    expect(shell.callsOf('plugin:dialog|open')[0].args).toEqual({ multiple: false, filters: [filter] });
  });

  it('answers false and null when the dialogs are dismissed, touching no file', async () => {
    shell.handle('plugin:dialog|save', () => null);
    shell.handle('plugin:dialog|open', () => null);
    expect(await save()).toBe(false);
    expect(await open()).toBeNull();
    expect(shell.callsOf('plugin:fs|write_file')).toHaveLength(0);
    expect(shell.callsOf('plugin:fs|read_file')).toHaveLength(0);
  });

  it('passes a dialog failure on to the caller', async () => {
    shell.handle('plugin:dialog|save', () => Promise.reject('dialog unavailable'));
    shell.handle('plugin:dialog|open', () => Promise.reject('dialog unavailable'));
    await expect(save()).rejects.toBeDefined();
    await expect(open()).rejects.toBeDefined();
    expect(vi.mocked(console.error).mock.calls.length > 0).toBe(logged);
  });
});

it('checks a video path through the shell file system when no check is given', async () => {
  const env = JSON.parse(await gunzipToText(await encodeVideoAnnotationProject(videoArgs())));
  const other = await encodeVideoAnnotationProject({ ...videoArgs(), videoFilePath: '/tmp/other.mp4' });
  written.set('/home/u/other.halvorne_video', other);
  written.set('/home/u/v.halvorne_video', await encodeVideoAnnotationProject(videoArgs()));
  let chosen = '/home/u/v.halvorne_video';
  shell.handle('plugin:dialog|open', () => chosen);
  await expect(importVideoAnnotationProject(desktopFiles())).resolves.toMatchObject({
    videoFilePath: videoArgs().videoFilePath,
  });
  chosen = '/home/u/other.halvorne_video';
  await expect(importVideoAnnotationProject(desktopFiles())).rejects.toThrow(
    "The project's video file was not found: /tmp/other.mp4",
  );
  // Decoding on its own, with no file access handed in, leaves the path unchecked.
  await expect(decodeVideoEnvelope({ ...env, videoFilePath: '/tmp/other.mp4' })).resolves.toMatchObject({
    videoFilePath: '/tmp/other.mp4',
  });
  expect(shell.callsOf('plugin:fs|exists').map((c) => c.args)).toEqual([
    { path: videoArgs().videoFilePath },
    { path: '/tmp/other.mp4' },
  ]);
});
