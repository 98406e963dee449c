import { afterEach, describe, expect, it, vi } from 'vitest';
import { setShellTransport } from '../../core/transport';
import type { TriggerEventName } from '../../core/events';
import { box } from '../../engine/store/testing';
import { setupShellListeners, type Subscribe } from '../../shell/modes/listeners';
import { captureId, type ShellRoute } from './routing';
import { testWindow } from '../../shell/modes/testing';

afterEach(() => {
  setShellTransport(null);
  vi.restoreAllMocks();
});

/** A frozen screen the selection shows. */
const SHOWN = { data: 'AAAA', width: 2, height: 2, mode: 'rectangle' as const };

describe('trigger guards while a capture runs', () => {
  it.each<[TriggerEventName, string[]]>([
    ['trigger-whiteboard-toggle', []],
    ['trigger-gif-capture', []],
    ['trigger-video-capture', []],
    ['trigger-eyedropper', []],
    ['trigger-rectangle-capture', []],
    ['trigger-circle-capture', []],
    ['trigger-lasso-capture', []],
    ['trigger-quick-capture', []],
    ['trigger-capture', []],
    ['trigger-multiscreen', []],
    ['trigger-scrolling-capture', []],
  ])('%s does %j', async (event, calls) => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const w = testWindow({ activity: { kind: 'grabbing' } });
    await w.handler(event)({});
    expect(w.actionCalls).toEqual(calls);
    expect(w.invoked).toEqual([]);
    expect(w.log).toEqual([]);
    expect(w.flow.get().appMode).toBe('compact');
  });

  it('a quick capture while one runs says so', async () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    await testWindow({ activity: { kind: 'claimed' } }).handler('trigger-quick-capture')({});
    expect(log).toHaveBeenCalledWith('Quick capture skipped: already capturing');
  });

  it('the flag is set before the shell answers, so a second trigger is refused at once', async () => {
    const w = testWindow();
    let release!: () => void;
    w.shell.handle('start_region_capture', () => new Promise<void>((r) => (release = r)));
    const first = w.handler('trigger-rectangle-capture')({});
    await Promise.resolve();
    await w.handler('trigger-circle-capture')({});
    expect(w.invoked).toEqual(['start_region_capture']);
    expect(w.flow.get()).toMatchObject({
      captureRunning: true,
      isCapturing: true,
      selectionMode: 'rectangle',
      isQuickCapture: false,
    });
    release();
    await first;
  });

  it('a failed capture start clears the flag so the next trigger is accepted', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const w = testWindow();
    w.shell.handle('start_region_capture', () => {
      throw 'Capture already in progress';
    });
    await w.handler('trigger-lasso-capture')({});
    expect(error).toHaveBeenCalledWith('Lasso capture failed:', 'Capture already in progress');
    expect(w.flow.get()).toMatchObject({ captureRunning: false, isCapturing: false });
    await w.handler('trigger-quick-capture')({});
    expect(w.flow.get()).toMatchObject({ isPreCapture: false, captureRunning: false });
    expect(error).toHaveBeenCalledWith('Quick capture failed:', 'Capture already in progress');
  });
});

describe('shell events', () => {
  it('the whiteboard toggle goes launcher → whiteboard → launcher with nothing parked, and back to a parked editor', async () => {
    const w = testWindow();
    const toggle = w.handler('trigger-whiteboard-toggle');
    await toggle({});
    expect(w.flow.get().appMode).toBe('whiteboard');
    await toggle({});
    expect(w.flow.get().appMode).toBe('compact');

    const e = testWindow({
      appMode: 'editor',
      screenshot: { dataUrl: 'data:,x', originalDataUrl: 'data:,x', width: 4, height: 4, timestamp: 1, captureId: 'c' },
    });
    await e.handler('trigger-whiteboard-toggle')({});
    await e.handler('trigger-whiteboard-toggle')({});
    expect(e.flow.get()).toMatchObject({ appMode: 'editor', canSwitchBackToEditor: false });
    expect(e.flow.get().screenshot?.captureId).toBe('c');
  });

  it.each([
    ['/home/u/Videos/clip.GIF', ['openVideoAnnotation /home/u/Videos/clip.GIF'], 'compact'],
    ['/home/u/Videos/clip.webm', ['openVideoAnnotation /home/u/Videos/clip.webm'], 'compact'],
    ['/home/u/Pictures/shot.png', [], 'editor'],
  ])('open-screenshot-in-editor with %s', async (path, calls, mode) => {
    const w = testWindow();
    await w.handler('open-screenshot-in-editor')({ path });
    expect(w.actionCalls).toEqual(calls);
    expect(w.flow.get().appMode).toBe(mode);
    await w.handler('open-screenshot-in-editor')({});
    expect(w.actionCalls).toEqual(calls);
  });

  it('region-capture-cancelled restores the launcher only from the launcher', async () => {
    const fromLauncher = testWindow({
      activity: { kind: 'selecting', mode: 'rectangle', quick: false, veil: false, selection: SHOWN },
    });
    await fromLauncher.handler('region-capture-cancelled')(null);
    expect(fromLauncher.log).toContain('set_size 630x122');
    expect(fromLauncher.flow.get()).toMatchObject({ captureRunning: false, isSelecting: false, selectionData: null });

    const fromEditor = testWindow({ appMode: 'editor', activity: { kind: 'claimed' } });
    await fromEditor.handler('region-capture-cancelled')(null);
    expect(fromEditor.log).toEqual([]);
    expect(fromEditor.flow.get().appMode).toBe('editor');
  });

  it('a close without a tray icon takes the editor to the launcher, and the launcher out of the app', async () => {
    const editor = testWindow({ appMode: 'editor' });
    await editor.handler('main-close-requested')(null);
    expect(editor.flow.get().appMode).toBe('compact');
    expect(editor.log).toContain('set_size 630x122');
    expect(editor.shell.emitted.map((e) => e.event)).not.toContain('quit-requested');

    const launcher = testWindow();
    await launcher.handler('main-close-requested')(null);
    expect(launcher.shell.emitted.map((e) => e.event)).toContain('quit-requested');
  });

  it('an annotated capture starts only once the overlay has drawn itself without handles and bars', async () => {
    const w = testWindow({ isScreenAnnotationOpen: true });
    let answer: (v: unknown) => void = () => undefined;
    const asked: string[] = [];
    w.deps.waitForShellEvent = <T>(event: string) => {
      asked.push(event);
      return new Promise<T | null>((r) => (answer = r as (v: unknown) => void));
    };
    const run = w.handler('trigger-annotation-region-capture')({});
    await new Promise((r) => setTimeout(r, 10));
    expect(asked).toEqual(['annotation-capture-prepared']);
    expect(w.shell.emitted.map((e) => e.event)).toContain('prepare-annotation-capture');
    expect(w.actionCalls).toEqual([]);
    answer({});
    await run;
    expect(w.actionCalls).toEqual(['captureRectangle']);
  });

  it('a completed region opens the editor with the image and ends the selection', async () => {
    const w = testWindow({
      activity: { kind: 'selecting', mode: 'rectangle', quick: false, veil: false, selection: SHOWN },
    });
    await w.handler('region-capture-complete')({ data: 'QUJD', width: 20, height: 10 });
    expect(w.flow.get()).toMatchObject({
      appMode: 'editor',
      isSelecting: false,
      selectionData: null,
      captureRunning: false,
    });
    expect(w.flow.get().screenshot).toMatchObject({
      dataUrl: 'data:image/png;base64,QUJD',
      width: 20,
      height: 10,
      captureId: 'capture-1700000000000-i00000000',
    });
  });

  it('the eyedropper hotkey copies the picked colour; a cancelled pick copies nothing', async () => {
    const w = testWindow();
    w.shell.handle('pick_screen_color', () => '#12ab34');
    await w.handler('trigger-eyedropper')({});
    w.shell.handle('pick_screen_color', () => null);
    await w.handler('trigger-eyedropper')({});
    expect(w.invoked).toEqual(['pick_screen_color', 'clipboard #12ab34', 'pick_screen_color']);
  });

  it('capture ids are "capture-" + ms + nine base-36 characters', () => {
    expect(captureId(5, 0.123456789)).toMatch(/^capture-5-[0-9a-z]{9}$/);
  });
});

describe('screen-annotation items', () => {
  const annotationItems = { shapes: [{ ...box(110, 60), id: 'drawable_1_1', zIndex: 1 }] };

  function annotated() {
    const w = testWindow({ isScreenAnnotationOpen: true });
    w.deps.waitForShellEvent = (async (event: string) =>
      event === 'annotation-exported' ? annotationItems : null) as typeof w.deps.waitForShellEvent;
    w.shell.handle('start_region_capture', () => null);
    return w;
  }

  it('collected for a capture, they land in that capture, moved by the selection offset', async () => {
    const w = annotated();
    await w.handler('trigger-rectangle-capture')({});
    expect(w.shell.emitted.map((e) => e.event)).toEqual(['request-annotation-export']);
    w.routing.setSelectionOffset({ x: 100, y: 50 });
    await w.handler('region-capture-complete')({ data: 'QQ==', width: 50, height: 50 });
    expect(w.stores.editor.getState().shapes[0]).toMatchObject({ x: 10, y: 10 });
  });

  it("the hotkey keeps the open annotation's items for the next capture, with what the new one adds", async () => {
    const w = annotated();
    const later = { shapes: [{ ...box(300, 200), id: 'drawable_2_1', zIndex: 1 }] };
    await w.handler('trigger-screen-annotation')({});
    expect(w.actionCalls).toEqual(['stopScreenAnnotation', 'startScreenAnnotation']);
    expect(w.routing.hasKeptAnnotationItems()).toBe(true);
    // The annotation opened anew is captured from: both drawings reach the editor.
    w.flow.set({ isScreenAnnotationOpen: true });
    w.deps.waitForShellEvent = (async () => later) as typeof w.deps.waitForShellEvent;
    await w.handler('trigger-rectangle-capture')({});
    await w.handler('region-capture-complete')({ data: 'QQ==', width: 50, height: 50 });
    expect(w.stores.editor.getState().shapes.map((s) => s.x)).toEqual([110, 300]);
  });

  it('a cancelled selection drops them', async () => {
    const w = annotated();
    await w.handler('trigger-rectangle-capture')({});
    expect(w.routing.hasKeptAnnotationItems()).toBe(true);
    await w.handler('region-capture-cancelled')(null);
    expect(w.routing.hasKeptAnnotationItems()).toBe(false);
  });
});

describe('listener setup and the pending launch action', () => {
  const slowSubscribe =
    (log: string[], delays: Record<string, number>): Subscribe =>
    async (event) => {
      await new Promise((r) => setTimeout(r, delays[event] ?? 0));
      log.push(`listening ${event}`);
      return () => log.push(`dropped ${event}`);
    };
  const handlers: ShellRoute[] = [
    ['trigger-capture', () => undefined],
    ['trigger-rectangle-capture', () => undefined],
    ['delete-screenshot-editor', () => undefined],
  ];

  it('asks for the launch action only after every slow subscription resolved', async () => {
    const log: string[] = [];
    const setup = setupShellListeners(
      handlers,
      slowSubscribe(log, { 'trigger-capture': 15, 'trigger-rectangle-capture': 5 }),
      async (c) => void log.push(c),
    );
    await setup.done;
    expect(log).toEqual([
      'reset_capture_state',
      'reset_window_state',
      'listening trigger-capture',
      'listening trigger-rectangle-capture',
      'listening delete-screenshot-editor',
      'dispatch_pending_taskbar_action',
    ]);
  });

  it('a mount discarded before its subscriptions finish never asks, and drops the late subscription', async () => {
    const log: string[] = [];
    const setup = setupShellListeners(
      handlers,
      slowSubscribe(log, { 'trigger-rectangle-capture': 10 }),
      async (c) => void log.push(c),
    );
    await new Promise((r) => setTimeout(r, 2));
    setup.dispose();
    await setup.done;
    expect(log).toContain('dropped trigger-capture');
    expect(log).toContain('dropped trigger-rectangle-capture');
    expect(log).not.toContain('dispatch_pending_taskbar_action');
    expect(log).not.toContain('listening delete-screenshot-editor');
  });

  it('a failing subscription is logged and the reset failures only reach the console', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const setup = setupShellListeners(
      handlers,
      async () => {
        throw 'listen refused';
      },
      async () => {
        throw 'Command not found';
      },
    );
    await setup.done;
    await new Promise((r) => setTimeout(r, 0));
    expect(error).toHaveBeenCalledWith('Failed to setup listeners:', 'listen refused');
    expect(error).toHaveBeenCalledWith('Failed to reset capture state:', 'Command not found');
    expect(error).toHaveBeenCalledWith('Failed to reset window state:', 'Command not found');
  });
});
