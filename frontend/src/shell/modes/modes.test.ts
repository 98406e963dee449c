import { afterEach, describe, expect, it, vi } from 'vitest';
import { createFakeShell } from '../../core/fake-shell';
import { setShellTransport } from '../../core/transport';
import { box, pen, testStore } from '../../engine/store/testing';
import { afterResize, INITIAL_VIEW, viewportGrowth, type CameraView, type Viewport } from '../../whiteboard/camera';
import { createFlowStore } from '../../capture/flow';
import { LAUNCHER_PILL_HEIGHT, LAUNCHER_PILL_WIDTH, LAUNCHER_SIZE } from './geometry';
import { createModeSwitches } from './switches';
import { testWindow } from './testing';
import { shellWindow } from './windowPort';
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
      'viewport 1920x1048',
      'wait 80',
      // Painted: the size is checked once more.
      'frame',
      'viewport 1920x1048',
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

describe('the whiteboard entered from the launcher while the window manager answers slowly', () => {
  // The page on a clock: the window manager gives the window its sizes in steps, each when it
  // can; a resize observer reports the size it finds some time after each change. The board does
  // what the whiteboard area does: sizes go through the growth rule, veiled while the mode switch
  // rearranges the window, and the size at the veil's lowering is read from layout.
  interface Schedule {
    /** Sizes the page takes, each at a time after the window call that brings it. */
    afterMinSize: [number, Viewport][];
    afterMaximize: [number, Viewport][];
    /** How late the resize observer reports a change. */
    observerLag: number;
    /** Requests to fill the work area that the window manager drops, from the first. */
    dropped?: number;
  }
  const WORK_AREA = { width: 1920, height: 1048 };
  const MIN = { width: 640, height: 480 };

  async function enter(schedule: Schedule) {
    vi.useFakeTimers();
    const shell = createFakeShell('main');
    for (const op of [
      'show',
      'hide',
      'set_focus',
      'unmaximize',
      'set_size',
      'set_resizable',
      'set_decorations',
      'set_always_on_top',
      'center',
    ])
      shell.handle(`plugin:window|${op}`, () => undefined);
    let page: Viewport = { ...LAUNCHER_SIZE };
    const changes = new Set<() => void>();
    const resizeTo = (size: Viewport) => {
      page = size;
      changes.forEach((c) => c());
    };
    shell.handle('plugin:window|set_min_size', () => {
      for (const [ms, size] of schedule.afterMinSize) setTimeout(() => resizeTo(size), ms);
    });
    let asked = 0;
    shell.handle('maximize_to_work_area', () => {
      asked += 1;
      if (asked > (schedule.dropped ?? 0))
        for (const [ms, size] of schedule.afterMaximize) setTimeout(() => resizeTo(size), ms);
      return WORK_AREA;
    });
    setShellTransport(shell);
    const flow = createFlowStore();
    const logged: string[] = [];
    const modes = createModeSwitches({
      flow,
      window: shellWindow,
      stores: { editor: testStore('editor'), whiteboard: testStore('whiteboard') },
      wait: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
      nextFrame: () => new Promise((resolve) => setTimeout(resolve, 16)),
      viewportReaches: (size, ms) =>
        new Promise((resolve) => {
          const started = Date.now();
          const poll = () => {
            if (page.width === size.width && page.height === size.height) resolve(true);
            else if (Date.now() - started >= ms) resolve(false);
            else setTimeout(poll, 16);
          };
          poll();
        }),
      loadFonts: () => undefined,
      log: (_, message) => void logged.push(message),
    });

    // The board, mounted once the mode is the whiteboard's.
    let board: { base: Viewport | null; view: CameraView } | null = null;
    let veiled = flow.get().isTransitioning;
    const measure = (hidden: boolean) => {
      if (!board) return;
      const growth = viewportGrowth(board.base, page, hidden);
      board.base = growth.base;
      board.view = afterResize(board.view, growth.dw, growth.dh);
    };
    flow.subscribe(() => {
      const state = flow.get();
      if (!board && state.appMode === 'whiteboard') {
        board = { base: null, view: INITIAL_VIEW };
        measure(state.isTransitioning);
      }
      if (veiled && !state.isTransitioning && board) {
        board.base = null;
        measure(false);
      }
      veiled = state.isTransitioning;
    });
    changes.add(() => setTimeout(() => measure(flow.get().isTransitioning), schedule.observerLag));

    const done = modes.switchToWhiteboardMode();
    await vi.runAllTimersAsync();
    await done;
    const shown = { ...page };
    vi.useRealTimers();
    return { board: board as { base: Viewport | null; view: CameraView } | null, shown, logged, flow, asked };
  }

  afterEach(() => vi.useRealTimers());

  it.each<[string, Schedule]>([
    ['a quick window manager', { afterMinSize: [[0, MIN]], afterMaximize: [[0, WORK_AREA]], observerLag: 0 }],
    [
      'the minimum size, then the work area long after the veil would have lowered',
      { afterMinSize: [[40, MIN]], afterMaximize: [[600, WORK_AREA]], observerLag: 16 },
    ],
    [
      'the work area in two steps, seconds late, reported a frame after the change',
      {
        afterMinSize: [[300, MIN]],
        afterMaximize: [
          [1500, { width: 1280, height: 720 }],
          [3200, WORK_AREA],
        ],
        observerLag: 40,
      },
    ],
    [
      "the first request dropped (the window still had the launcher's fixed size), the next taken",
      { afterMinSize: [[0, MIN]], afterMaximize: [[30, WORK_AREA]], observerLag: 16, dropped: 1 },
    ],
    [
      'three requests dropped, the fourth taken late',
      { afterMinSize: [[0, MIN]], afterMaximize: [[700, WORK_AREA]], observerLag: 16, dropped: 3 },
    ],
    [
      'every size reported only after the veil would have lowered',
      { afterMinSize: [[30, MIN]], afterMaximize: [[250, WORK_AREA]], observerLag: 400 },
    ],
    [
      'the minimum size arriving after the work area',
      {
        afterMinSize: [[500, MIN]],
        afterMaximize: [
          [20, WORK_AREA],
          [900, WORK_AREA],
        ],
        observerLag: 16,
      },
    ],
  ])('%s: the drawing is shown from the start view at the work area', async (_, schedule) => {
    const { board, shown, logged, flow } = await enter(schedule);
    expect(shown).toEqual(WORK_AREA);
    expect(flow.get()).toMatchObject({ appMode: 'whiteboard', isTransitioning: false });
    expect(board?.base).toEqual(WORK_AREA);
    expect(board?.view).toEqual(INITIAL_VIEW);
    expect(logged).not.toContain('switchToWhiteboardMode: the page never reached the work area');
  });

  it('a window manager that gives another size: the veil lowers at the deadline, the drawing from the start view', async () => {
    const other = { width: 1900, height: 1000 };
    const { board, logged } = await enter({
      afterMinSize: [[10, MIN]],
      afterMaximize: [[200, other]],
      observerLag: 16,
    });
    expect(logged).toContain('switchToWhiteboardMode: the page never reached the work area');
    expect(board?.base).toEqual(other);
    expect(board?.view).toEqual(INITIAL_VIEW);
  });
});
