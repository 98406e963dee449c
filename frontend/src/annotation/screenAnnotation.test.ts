import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeShell } from '../core/fake-shell';
import { setShellTransport } from '../core/transport';
import { createScreenAnnotation } from './screenAnnotation';

function setup(flags: Record<string, unknown> = {}) {
  const shell = createFakeShell('main');
  for (const c of ['cleanup_annotations', 'show_annotation_sidebar', 'set_annotation_interactive'])
    shell.handle(c, () => null);
  shell.handle('get_monitors_info', () => [
    {
      index: 0,
      name: 'Display 0',
      x: 1920,
      y: 0,
      width: 1280,
      height: 1024,
      is_primary: false,
      scale_factor: 1,
      id: 0,
    },
    { index: 1, name: 'Display 1', x: 0, y: 0, width: 1920, height: 1080, is_primary: true, scale_factor: 1, id: 1 },
  ]);
  setShellTransport(shell);
  let state = {
    appMode: 'editor',
    isCapturing: false,
    isSelecting: false,
    isGifRecording: false,
    isVideoRecording: false,
    captureRunning: false,
    isScreenAnnotationOpen: false,
    ...flags,
  };
  const window = { hide: vi.fn(async () => {}), show: vi.fn(async () => {}), setFocus: vi.fn(async () => {}) };
  const log = vi.fn();
  const annotation = createScreenAnnotation({
    flow: { get: () => state, set: (p) => void (state = { ...state, ...p }) },
    switchToCompactMode: vi.fn(async () => {}),
    window,
    screenSize: () => ({ width: 800, height: 600 }),
    log,
  });
  return { shell, annotation, window, log, state: () => state };
}

describe('screen annotation from the main window', () => {
  afterEach(() => setShellTransport(null));

  it('opens the tool bar over the primary monitor, click-through, and toggles closed', async () => {
    const { shell, annotation, state } = setup();
    await annotation.startScreenAnnotation();
    expect(shell.calls.map((c) => c.command)).toEqual([
      'cleanup_annotations',
      'get_monitors_info',
      'show_annotation_sidebar',
      'set_annotation_interactive',
    ]);
    expect(shell.callsOf('show_annotation_sidebar')[0].args).toEqual({
      regionX: 0,
      regionY: 0,
      regionW: 1920,
      regionH: 1080,
    });
    expect(state().isScreenAnnotationOpen).toBe(true);
    await annotation.startScreenAnnotation();
    expect(shell.calls.at(-1)?.command).toBe('cleanup_annotations');
    expect(state().isScreenAnnotationOpen).toBe(false);
  });

  it('is refused while a GIF records', async () => {
    const { shell, annotation, log } = setup({ isGifRecording: true });
    await annotation.startScreenAnnotation();
    expect(shell.calls).toEqual([]);
    expect(log).toHaveBeenCalledWith(
      'startScreenAnnotation skipped',
      expect.objectContaining({ isGifRecording: true }),
    );
  });

  it('a hidden editor comes back when the windows close; a refused switch still closes them', async () => {
    const { shell, annotation, window } = setup();
    await annotation.startScreenAnnotation({ preserveCurrentWindow: true });
    expect(window.hide).toHaveBeenCalled();
    shell.handle('set_annotation_interactive', () => {
      throw 'busy';
    });
    await annotation.stopScreenAnnotation();
    expect(shell.callsOf('cleanup_annotations')).toHaveLength(2);
    expect(window.show).toHaveBeenCalledTimes(1);
    expect(window.setFocus).toHaveBeenCalledTimes(1);
  });
});
