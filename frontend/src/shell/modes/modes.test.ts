import { afterEach, describe, expect, it } from 'vitest';
import { setShellTransport } from '../../core/transport';
import { box, pen } from '../../engine/store/testing';
import { LAUNCHER_PILL_HEIGHT, LAUNCHER_PILL_WIDTH, LAUNCHER_SIZE } from './geometry';
import { testWindow } from './testing';
import { viewState, type ViewInputs } from './viewState';
import { copyEditorItems, whiteboardCopyScale } from './whiteboardCopy';

afterEach(() => setShellTransport(null));

const idle: ViewInputs = {
  hasVideoSelection: false,
  hasGifSelection: false,
  isGifRecording: false,
  hasGifRegion: false,
  isVideoRecording: false,
  hasVideoRegion: false,
  isVoiceRecording: false,
  isSelecting: false,
  hasSelectionData: false,
  isQuickCapture: false,
  isCapturing: false,
  isScrollCapturing: false,
  appMode: 'editor',
};

describe('viewState', () => {
  it.each<[string, Partial<ViewInputs>, string]>([
    [
      'a pending video pick beats everything',
      {
        hasVideoSelection: true,
        hasGifSelection: true,
        isVoiceRecording: true,
        isSelecting: true,
        hasSelectionData: true,
      },
      'video-selection',
    ],
    [
      'a pending GIF pick beats recordings',
      { hasGifSelection: true, isGifRecording: true, hasGifRegion: true },
      'gif-selection',
    ],
    ['GIF recording needs its region', { isGifRecording: true }, 'editor'],
    [
      'GIF recording with region',
      { isGifRecording: true, hasGifRegion: true, isVideoRecording: true, hasVideoRegion: true },
      'gif-recording',
    ],
    [
      'video recording with region',
      { isVideoRecording: true, hasVideoRegion: true, isVoiceRecording: true },
      'video-recording',
    ],
    [
      'voice recording beats a selection',
      { isVoiceRecording: true, isSelecting: true, hasSelectionData: true },
      'voice-recording',
    ],
    [
      'quick selection',
      { isSelecting: true, hasSelectionData: true, isQuickCapture: true, isCapturing: true },
      'quick-capture-overlay',
    ],
    ['ordinary selection', { isSelecting: true, hasSelectionData: true }, 'selection-overlay'],
    ['selecting without the image yet is not blank', { isSelecting: true, isCapturing: true }, 'editor'],
    ['capturing before the selection', { isCapturing: true, isScrollCapturing: true }, 'capturing-blank'],
    ['scroll capture', { isScrollCapturing: true }, 'scroll-capturing'],
    ['otherwise the mode', { appMode: 'whiteboard' }, 'whiteboard'],
  ])('%s', (_, inputs, expected) => {
    expect(viewState({ ...idle, ...inputs })).toBe(expected);
  });
});

describe('launcher geometry', () => {
  it('is the pill of eleven buttons plus its margins', () => {
    expect([LAUNCHER_PILL_WIDTH, LAUNCHER_PILL_HEIGHT]).toEqual([574, 74]);
    expect(LAUNCHER_SIZE).toEqual({ width: 630, height: 122 });
  });
});

describe('mode switches: window operations in order', () => {
  it('editor to launcher: veil, the launcher window, then shown', async () => {
    const w = testWindow({ appMode: 'editor' });
    await w.modes.switchToCompactMode();
    expect(w.log).toEqual([
      'wait 120',
      'hide',
      'unmaximize',
      'set_size 630x122',
      'center',
      'set_resizable false',
      'set_min_size 630x122',
      'set_decorations false',
      'set_always_on_top false',
      'wait 32',
      'show',
      'set_focus',
    ]);
    expect(w.flow.get()).toMatchObject({ appMode: 'compact', isTransitioning: false, screenshot: null });
  });

  it('launcher to launcher skips the veil and the pause', async () => {
    const w = testWindow();
    await w.modes.switchToCompactMode();
    expect(w.log.filter((l) => l.startsWith('wait'))).toEqual([]);
  });

  it('to the editor: fonts, window made resizable and filling the work area, two frames, then shown', async () => {
    const w = testWindow();
    await w.modes.switchToEditorMode();
    expect(w.log).toEqual([
      'fonts',
      'set_always_on_top false',
      'set_resizable true',
      'set_min_size 640x480',
      'set_always_on_top false',
      'maximize_to_work_area',
      'frame',
      'frame',
      'show',
      'set_focus',
    ]);
    expect(w.flow.get().appMode).toBe('editor');
  });

  it('launcher to whiteboard fills the work area; editor to whiteboard leaves the window alone', async () => {
    const fromLauncher = testWindow();
    await fromLauncher.modes.switchToWhiteboardMode();
    expect(fromLauncher.log).toEqual([
      'set_always_on_top false',
      'wait 180',
      'wait 32',
      'set_resizable true',
      'set_min_size 640x480',
      'maximize_to_work_area',
      'set_focus',
      'wait 80',
    ]);
    expect(fromLauncher.flow.get()).toMatchObject({
      appMode: 'whiteboard',
      canSwitchBackToEditor: false,
      isTransitioning: false,
    });

    const fromEditor = testWindow({ appMode: 'editor' });
    await fromEditor.modes.switchToWhiteboardMode();
    expect(fromEditor.log).toEqual(['set_always_on_top false', 'wait 180', 'wait 80']);
  });

  it('a failing window operation ends the switch with its message and the veil lowered', async () => {
    const w = testWindow({ appMode: 'editor' });
    w.shell.handle('plugin:window|set_size', () => {
      throw 'no such window';
    });
    const errors: unknown[][] = [];
    const original = console.error;
    console.error = (...args: unknown[]) => void errors.push(args);
    try {
      await w.modes.switchToCompactMode();
    } finally {
      console.error = original;
    }
    expect(errors).toEqual([['Failed to switch to compact mode:', 'no such window']]);
    expect(w.flow.get().isTransitioning).toBe(false);
    expect(w.log).not.toContain('show');
  });

  it('a switch asked for during another runs after it', async () => {
    const w = testWindow({ appMode: 'editor' });
    await Promise.all([w.modes.switchToCompactMode(), w.modes.switchToEditorMode()]);
    expect(w.log.indexOf('set_focus')).toBeLessThan(w.log.indexOf('fonts'));
    expect(w.flow.get().appMode).toBe('editor');
  });
});

const shot = (width: number, height: number) => ({
  dataUrl: 'data:image/png;base64,AAAA',
  originalDataUrl: 'data:image/png;base64,AAAA',
  width,
  height,
  timestamp: 1,
  captureId: 'capture-1-abc',
});

describe('copying the capture into the whiteboard', () => {
  it.each([
    [2400, 900, 0.5],
    [800, 600, 1],
    [1200, 1800, 0.5],
  ])('%ix%i gives s = %f', (w, h, s) => {
    expect(whiteboardCopyScale(w, h)).toBe(s);
  });

  it('puts the image centred on the origin and the items scaled and moved, with new ids', async () => {
    const w = testWindow({ appMode: 'editor', screenshot: shot(2400, 900) });
    w.stores.editor.addShape(box(200, 100, 400, 200));
    w.stores.editor.addPenStroke(pen(8));
    await w.modes.switchToWhiteboardMode();
    const board = w.stores.whiteboard.getState();
    expect(board.whiteboardImages[0]).toMatchObject({
      x: -600,
      y: -225,
      width: 1200,
      height: 450,
      opacity: 100,
      rotation: 0,
    });
    expect(board.shapes[0]).toMatchObject({ x: -500, y: -175, width: 200, height: 100 });
    expect(board.penStrokes[0].points[1]).toMatchObject({ x: -595, y: -220 });
    expect(board.penStrokes[0].width).toBe(4);
    expect(board.shapes[0].id).not.toBe(w.stores.editor.getState().shapes[0]?.id ?? '');
    expect(w.flow.get()).toMatchObject({ canSwitchBackToEditor: true, whiteboardCopied: true, screenshot: null });
  });

  it('entering the whiteboard twice from the same capture copies it once', async () => {
    const w = testWindow({ appMode: 'editor', screenshot: shot(800, 600) });
    await w.modes.switchToWhiteboardMode();
    await w.modes.switchBackToEditor();
    await w.modes.switchToWhiteboardMode();
    expect(w.stores.whiteboard.getState().whiteboardImages).toHaveLength(1);
  });

  it('from the launcher nothing is copied', async () => {
    const w = testWindow();
    await w.modes.switchToWhiteboardMode();
    expect(w.stores.whiteboard.getAllDrawables()).toEqual([]);
    expect(copyEditorItems(w.stores.editor.getState())).toBeNull();
  });
});

describe('item store slots', () => {
  it('a capture from the whiteboard keeps the whiteboard and its history', async () => {
    const w = testWindow();
    await w.modes.switchToWhiteboardMode();
    w.stores.whiteboard.addShape(box(0, 0));
    w.stores.editor.addShape(box(5, 5)); // editor store's whiteboard-slot content
    await w.routing.finishCapture({
      dataUrl: 'data:,a',
      originalDataUrl: 'data:,a',
      width: 10,
      height: 10,
      watermarkApplied: false,
    });
    expect(w.flow.get().appMode).toBe('editor');
    expect(w.stores.editor.getState().mode).toBe('editor');
    expect(w.stores.whiteboard.getAllDrawables()).toEqual([]);

    await w.modes.switchToWhiteboardMode();
    const board = w.stores.whiteboard.getState();
    expect(board.shapes).toHaveLength(1);
    expect(board.canUndo).toBe(true);
    // The new capture joins the whiteboard that was there.
    expect(board.whiteboardImages).toHaveLength(1);
  });

  it('whiteboard to launcher and back finds the whiteboard as it was', async () => {
    const w = testWindow();
    await w.modes.switchToWhiteboardMode();
    w.stores.whiteboard.addShape(box(0, 0));
    await w.modes.switchToCompactMode();
    expect(w.stores.whiteboard.getState().mode).toBe('editor');
    await w.modes.switchToWhiteboardMode();
    expect(w.stores.whiteboard.getState().shapes).toHaveLength(1);
  });
});
