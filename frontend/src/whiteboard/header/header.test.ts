import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeShell } from '../../core/fake-shell';
import { setShellTransport } from '../../core/transport';
import { downloadImage } from '../../editor';
import { box, testStore } from '../../engine/store/testing';
import {
  ExpiredError,
  PasswordCancelledError,
  encodeWhiteboardProject,
  importFailure as projectImportFailure,
  readWhiteboardProject,
  WHITEBOARD_MESSAGES,
} from '../../projects';
import { canvasRecordOf, viewOfCanvasRecord } from '../boardView';
import { boardLists, clearAction, copyBoard, saveBoardPicture } from './headerActions';

/** What the whiteboard's bar tells of a file that does not open. */
const importFailure = (error: unknown) => projectImportFailure(error, WHITEBOARD_MESSAGES);

describe('the clear button', () => {
  it('deletes a multi-selection at once, goes to the launcher from an empty board, else asks', () => {
    const store = testStore('whiteboard');
    expect(clearAction(store.getState())).toEqual({ kind: 'launcher', label: 'Go to Launcher' });
    const a = store.addShape(box(0, 0));
    const b = store.addShape(box(100, 0));
    // One item picked by a click is a single selection, not a multi-selection.
    store.selectShape(a);
    expect(clearAction(store.getState())).toEqual({ kind: 'confirm', label: 'Clear whiteboard' });
    store.selectMultiple([a, b]);
    expect(clearAction(store.getState())).toEqual({ kind: 'delete-selected', label: 'Delete 2 selected' });
  });
});

describe('copying the board', () => {
  const write = () => vi.fn(async () => undefined);
  const render = () => vi.fn(async (_lists: { shapes: readonly { id: string }[] }) => 'data:image/png;base64,AAAA');

  it('copies one selected shape alone and names it in the singular', async () => {
    const store = testStore('whiteboard');
    const a = store.addShape(box(0, 0));
    store.addShape(box(100, 0));
    store.selectShape(a);
    const r = render();
    const outcome = await copyBoard({ state: store.getState(), clipboardAvailable: true, render: r, write: write() });
    expect(outcome).toEqual({ message: 'Copied 1 item', copied: true });
    expect(r.mock.calls[0][0].shapes.map((s) => s.id)).toEqual([a]);
  });

  it.each([
    ['the whole board', false, true, true, { message: 'Copied to Clipboard', copied: true }],
    ['an empty board', true, true, true, { message: 'Whiteboard is empty', copied: false }],
    ['no rich clipboard', false, false, true, { message: 'Clipboard not supported', copied: false }],
    ['a failed render', false, true, false, { message: 'Copy failed', copied: false }],
  ])('%s', async (_name, empty, clipboardAvailable, renders, expected) => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = testStore('whiteboard');
    if (!empty) store.addShape(box(0, 0));
    // A new shape is selected; copying the board is with nothing picked.
    store.selectShape(null);
    const outcome = await copyBoard({
      state: store.getState(),
      clipboardAvailable,
      render: async () => (renders ? 'data:image/png;base64,AAAA' : null),
      write: write(),
    });
    expect(outcome).toEqual(expected);
    if (!renders) expect(error).toHaveBeenCalledWith('Copy whiteboard failed:', expect.any(Error));
    error.mockRestore();
  });

  it('a failed clipboard write is "Copy failed", and a selection of nothing is "Nothing to copy"', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const store = testStore('whiteboard');
    store.addShape(box(0, 0));
    store.selectShape(null);
    const refused = vi.fn(() => Promise.reject(new Error('denied')));
    expect(
      await copyBoard({ state: store.getState(), clipboardAvailable: true, render: render(), write: refused }),
    ).toEqual({
      message: 'Copy failed',
      copied: false,
    });
    const gone = { ...store.getState(), selectedIds: new Set(['no-such-item']) };
    expect(await copyBoard({ state: gone, clipboardAvailable: true, render: render(), write: write() })).toEqual({
      message: 'Nothing to copy',
      copied: false,
    });
    error.mockRestore();
  });
});

describe('board files', () => {
  it.each([
    ['a panned view at 100 %', { zoom: 1, panX: 640, panY: 300 }, { zoom: 1, panX: 640, panY: 300 }],
    ['a zoomed and panned view', { zoom: 0.45, panX: -120.5, panY: 33.25 }, { zoom: 0.45, panX: -120.5, panY: 33.25 }],
    ['the start view', { zoom: 1, panX: 0, panY: 0 }, { zoom: 1, panX: 0, panY: 0 }],
  ])('a saved board carries the view on screen and opens in it: %s', async (_name, view, opened) => {
    const store = testStore('whiteboard');
    store.addShape(box(10, 10));
    const bytes = await encodeWhiteboardProject({ canvas: canvasRecordOf(view), ...boardLists(store.getState()) });
    const project = await readWhiteboardProject(bytes);
    expect(project.canvas).toEqual(view);
    expect(viewOfCanvasRecord(project.canvas)).toEqual(opened);
    expect(project.items.shapes).toHaveLength(1);
  });

  it.each([
    [
      'a file that always recorded 75 % opens at 75 %',
      { zoom: 0.75, panX: 0, panY: 0 },
      { zoom: 0.75, panX: 0, panY: 0 },
    ],
    ['a zoom beyond the camera is held at 500 %', { zoom: 12, panX: 5, panY: 6 }, { zoom: 5, panX: 5, panY: 6 }],
    ['a zoom below the camera is held at 10 %', { zoom: 0.01, panX: 0, panY: 0 }, { zoom: 0.1, panX: 0, panY: 0 }],
    ['a pan that is no number is none', { zoom: 2, panX: Number.NaN, panY: 'x' }, { zoom: 2, panX: 0, panY: 0 }],
    ['no record is the start view', null, { zoom: 1, panX: 0, panY: 0 }],
  ])('the view a canvas record opens in: %s', (_name, record, opened) => {
    expect(viewOfCanvasRecord(record)).toEqual(opened);
  });

  it.each([
    [
      'an expired file shows its own message',
      new ExpiredError('2020-01-01T00:00:00Z'),
      /^This file expired on /,
      false,
    ],
    ['a cancelled password says nothing', new PasswordCancelledError(), null, false],
    [
      'a malformed item says the file is not a whiteboard',
      new Error(WHITEBOARD_MESSAGES.invalid),
      WHITEBOARD_MESSAGES.invalid,
      true,
    ],
    ['anything else is the general text', new Error('EACCES'), 'Could not open this file.', true],
  ])('%s', (_name, error, notice, logged) => {
    const failure = importFailure(error);
    if (notice instanceof RegExp) expect(failure.notice).toMatch(notice);
    else expect(failure.notice).toBe(notice);
    expect(failure.logged).toBe(logged);
  });

  it("a file with a remote picture is refused in the project files' words, and nothing is loaded", async () => {
    const store = testStore('whiteboard');
    store.addShape(box(0, 0));
    const remote = {
      type: 'image',
      id: 'drawable_1_1',
      zIndex: 1,
      x: 0,
      y: 0,
      width: 10,
      height: 10,
      dataUrl: 'https://tracker.example/pixel.png',
      opacity: 100,
      rotation: 0,
    };
    const bytes = await encodeWhiteboardProject({
      canvas: { zoom: 1, panX: 0, panY: 0 },
      ...boardLists(testStore('whiteboard').getState()),
      whiteboardImages: [remote as never],
    });
    const error = await readWhiteboardProject(bytes).catch((e: unknown) => e);
    const failure = importFailure(error);
    expect(failure.notice).toBe('This project holds an image that is not a PNG, JPEG or WebP data URL.');
    // The header loads only what decoded: the board on screen is as it was.
    expect(store.getState().shapes).toHaveLength(1);
  });
});

describe('saving the board as a picture on the desktop', () => {
  const PNG =
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';
  afterEach(() => setShellTransport(null));

  const fails = (): Promise<null> => Promise.reject('Disk full');
  const writes = (): null => null;
  const error = { kind: 'error', message: 'Export failed.' };
  it.each<[string, () => Promise<null> | null, string | null, { kind: string; message: string } | null]>([
    ['a failed write is told, never downloaded', fails, PNG, error],
    ['a failed render is told', writes, null, error],
    ['a dismissed dialog says nothing', writes, PNG, null],
    ['a written file is confirmed', writes, PNG, { kind: 'success', message: 'Image saved.' }],
  ])('%s', async (name, writeFile, image, notice) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const createElement = vi.fn();
    vi.stubGlobal('document', { createElement, body: { appendChild: vi.fn() } });
    const shell = createFakeShell();
    shell.handle('plugin:dialog|save', () => (name.includes('dismissed') ? null : '/home/u/board.png'));
    shell.handle('plugin:fs|write_file', writeFile);
    setShellTransport(shell);
    try {
      const got = await saveBoardPicture({
        kind: 'png',
        render: async () => image,
        save: (picture) => downloadImage(picture, 'whiteboard.png'),
      });
      expect(got).toEqual(notice);
      expect(createElement).not.toHaveBeenCalled();
      if (notice?.kind === 'error') expect(log).toHaveBeenCalledWith('PNG export failed:', expect.anything());
    } finally {
      vi.unstubAllGlobals();
      log.mockRestore();
    }
  });
});
