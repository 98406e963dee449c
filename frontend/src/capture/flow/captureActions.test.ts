import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DEFAULT_WATERMARK_SETTINGS } from '../../editor/watermark';
import { setShellTransport } from '../../core/transport';
import { applyAutoWatermark } from './autoWatermark';
import { createCaptureFlow, PICK_EVENTS, shellCaptureCommands, type CaptureWindow } from './captureActions';
import { claimCapture } from './claim';
import type { FlowFields, FlowState } from './flowState';
import { notifyScreenshotSaved } from './notifySaved';
import { placeRecorderToolbar } from './placement';
import { createCaptureRouting, placeCarriedItems, routeHandler, type RoutingDeps } from './routing';
import type { ShellEventName } from '../../core/events';
import { testWindow } from '../../shell/modes/testing';

afterEach(() => {
  setShellTransport(null);
  vi.restoreAllMocks();
});

/** A frozen screen the selection shows. */
const SHOWN = { data: 'AAAA', width: 2, height: 2, mode: 'rectangle' as const };
const PNG = 'iVBORw0KGgo=';

/** The main window with the real capture flow behind the shell events. */
function captureWindow(
  initial: Partial<FlowFields> = {},
  options: { watermark?: (url: string) => string; waitForShellEvent?: RoutingDeps['waitForShellEvent'] } = {},
) {
  const w = testWindow(initial);
  // Each capture its own id, as the clock and the random source give it in the app.
  let draws = 0;
  w.deps.random = () => ++draws / 1000;
  if (options.waitForShellEvent) w.deps.waitForShellEvent = options.waitForShellEvent;
  const windowOps: string[] = [];
  const op = (name: string) => async (arg?: unknown) =>
    void windowOps.push(arg === undefined ? name : `${name} ${JSON.stringify(arg)}`);
  const win: CaptureWindow = {
    show: op('show'),
    hide: op('hide'),
    setFocus: op('setFocus'),
    setDecorations: op('setDecorations'),
    setResizable: op('setResizable'),
    setAlwaysOnTop: op('setAlwaysOnTop'),
    setMinSize: op('setMinSize'),
    setSize: op('setSize'),
    setPosition: op('setPosition'),
    center: op('center'),
  };
  const failures: string[] = [];
  const events: [string, unknown][] = [];
  const saved: string[] = [];
  let routing: ReturnType<typeof createCaptureRouting> | null = null;
  const capture = createCaptureFlow({
    flow: w.flow,
    commands: shellCaptureCommands,
    window: win,
    wait: async (ms) => void windowOps.push(`wait ${ms}`),
    openInEditor: (input) => routing!.finishCapture(input),
    switchToLauncher: w.modes.switchToCompactMode,
    applyAutoWatermark: async (url) => options.watermark?.(url) ?? url,
    dispatchWindowEvent: (event, ...detail) => void events.push([event, detail[0]]),
    showFailure: (m) => void failures.push(m),
    log: () => undefined,
    screen: () => ({ width: 1920, height: 1080, availWidth: 1920, availHeight: 1040 }),
    pixelRatio: () => 1,
    innerSize: () => ({ width: 1920, height: 1080 }),
  });
  routing = createCaptureRouting({
    ...w.deps,
    actions: { ...w.deps.actions, ...capture },
    notifyScreenshotSaved: async (url, named) => {
      saved.push(url);
      named(`/tmp/screenshot_${saved.length}.png`);
    },
  });
  const handler = <E extends ShellEventName>(event: E) => routeHandler(routing!.handlers, event)!;
  const windowHandler = <E extends keyof typeof capture.windowHandlers>(event: E) => capture.windowHandlers[event];
  return { ...w, capture, routing, handler, windowHandler, windowOps, failures, events, saved };
}

describe('start paths and their guard', () => {
  it('two trigger-capture events in one tick give one capture', async () => {
    const w = captureWindow();
    w.shell.handle('capture_fullscreen', () => ({ data: PNG, width: 1920, height: 1080 }));
    await Promise.all([w.handler('trigger-capture')({}), w.handler('trigger-capture')({})]);
    expect(w.shell.callsOf('capture_fullscreen')).toHaveLength(1);
    expect(w.flow.get()).toMatchObject({ appMode: 'editor', captureRunning: false, isCapturing: false });
    expect(w.flow.get().screenshot).toMatchObject({ width: 1920, height: 1080 });
    expect(w.windowOps.slice(0, 2)).toEqual(['hide', 'wait 300']);
  });

  it('a trigger waiting for the open screen annotation holds the flow: a second one is refused and cannot clear it', async () => {
    let exported!: (items: null) => void;
    const w = captureWindow(
      { isScreenAnnotationOpen: true },
      { waitForShellEvent: (() => new Promise((r) => (exported = r))) as RoutingDeps['waitForShellEvent'] },
    );
    w.shell.handle('start_region_capture', () => {
      throw 'Capture already in progress';
    });
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const first = w.handler('trigger-rectangle-capture')({});
    // The second trigger arrives while the first still waits for the overlay's items.
    await w.handler('trigger-circle-capture')({});
    await w.handler('trigger-quick-capture')({});
    expect(w.flow.get()).toMatchObject({ captureRunning: true, isCapturing: true });
    expect(w.shell.callsOf('start_region_capture')).toHaveLength(0);
    exported(null);
    await first;
    expect(w.shell.callsOf('start_region_capture')).toHaveLength(1);
    expect(w.flow.get()).toMatchObject({ captureRunning: false, isCapturing: false });
  });

  it('a late release of an ended claim leaves the next capture alone', () => {
    const w = captureWindow();
    const old = claimCapture(w.flow, { kind: 'preCapture', mode: 'rectangle', quick: false, veil: true });
    w.flow.set({ activity: { kind: 'idle' } });
    const current = claimCapture(w.flow, { kind: 'preCapture', mode: 'rectangle', quick: true, veil: false });
    old.release();
    expect(w.flow.get()).toMatchObject({ captureRunning: true, isCapturing: true, isQuickCapture: true });
    current.release();
    expect(w.flow.get()).toMatchObject({ captureRunning: false, isCapturing: false, isQuickCapture: false });
  });

  it.each([
    ['captureRectangle', 'rectangle', ['hide']],
    ['captureCircle', 'circle', []],
    ['captureLasso', 'lasso', []],
  ] as const)('%s claims, veils and asks for the selection', async (action, mode, ops) => {
    const w = captureWindow();
    let seen: Partial<FlowState> = {};
    w.shell.handle('start_region_capture', () => void (seen = { ...w.flow.get() }));
    await w.capture[action]();
    expect(seen).toMatchObject({ captureRunning: true, isPreCapture: true, isCapturing: true, selectionMode: mode });
    expect(w.windowOps).toEqual(ops);
    expect(w.events.map(([e]) => e)).toEqual(['ocr-cancel-all']);
    expect(w.flow.get()).toMatchObject({ isPreCapture: false, captureRunning: true });
    // A second button press during the selection does nothing.
    await w.capture.captureCircle();
    expect(w.shell.callsOf('start_region_capture')).toHaveLength(1);
  });

  it('a refused region start is shown as a notice that outlives the return to the launcher', async () => {
    const w = captureWindow({ appMode: 'editor' });
    w.shell.handle('start_region_capture', () => {
      throw 'Capture already in progress';
    });
    await w.capture.captureRectangle();
    expect(w.failures).toEqual(['Capture already in progress']);
    expect(w.flow.get()).toMatchObject({ appMode: 'compact', captureRunning: false, isCapturing: false });
  });

  it('a failed grab keeps the error for the editor view and shows the window again', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const w = captureWindow();
    w.shell.handle('capture_all_monitors', () => {
      throw 'no monitors';
    });
    await w.capture.captureEveryMonitor();
    expect(w.flow.get()).toMatchObject({ captureError: 'no monitors', captureRunning: false, isCapturing: false });
    expect(w.windowOps.slice(-2)).toEqual(['show', 'setFocus']);
  });
});

describe('the editor hand-off', () => {
  it('holds the selection screen until the editor has painted, or 1000 ms', async () => {
    const w = captureWindow({
      activity: { kind: 'selecting', mode: 'rectangle', quick: false, veil: false, selection: SHOWN },
    });
    const waits: [string, number][] = [];
    let painted!: () => void;
    w.routing = createCaptureRouting({
      ...w.deps,
      waitForWindowEvent: (event, ms) => {
        waits.push([event, ms]);
        return new Promise((r) => (painted = r));
      },
    });
    const done = routeHandler(w.routing.handlers, 'region-capture-complete')!({
      data: PNG,
      width: 8,
      height: 8,
    });
    for (let i = 0; i < 20 && waits.length === 0; i++) await Promise.resolve();
    await vi.waitFor(() => expect(waits).toEqual([['editor-screenshot-rendered', 1000]]));
    expect(w.flow.get()).toMatchObject({ isSelecting: true, appMode: 'editor', captureRunning: false });
    painted();
    await done;
    expect(w.flow.get()).toMatchObject({ isSelecting: false, selectionData: null });
  });

  it('a selection started while the last one hands over keeps its own screen, numbered anew', async () => {
    const w = captureWindow({
      activity: { kind: 'selecting', mode: 'rectangle', quick: false, veil: false, selection: SHOWN },
    });
    let painted!: () => void;
    w.routing = createCaptureRouting({
      ...w.deps,
      waitForWindowEvent: () => new Promise((r) => (painted = r)),
    });
    const handler = <E extends ShellEventName>(name: E) => routeHandler(w.routing.handlers, name)!;
    await handler('start-region-selection')({ data: 'OLD', width: 8, height: 8 });
    const first = w.flow.get().selectionData;
    const done = handler('region-capture-complete')({ data: PNG, width: 8, height: 8 });
    await vi.waitFor(() => expect(painted).toBeTypeOf('function'));
    // The hotkey again before the editor has painted: the back end sends the new frozen screen.
    await handler('start-region-selection')({ data: 'NEW', width: 8, height: 8 });
    painted();
    await done;
    const second = w.flow.get().selectionData;
    expect(w.flow.get().isSelecting).toBe(true);
    expect(second?.data).toBe('NEW');
    expect(second?.seq).not.toBe(first?.seq);
  });

  it('the editor keeps the plain image; the saved card gets the watermarked one', async () => {
    const w = captureWindow({}, { watermark: (url) => `${url}#marked` });
    w.shell.handle('capture_fullscreen', () => ({ data: PNG, width: 4, height: 4 }));
    await w.capture.captureScreen();
    expect(w.flow.get().screenshot).toMatchObject({
      dataUrl: `data:image/png;base64,${PNG}`,
      originalDataUrl: `data:image/png;base64,${PNG}`,
    });
    expect(w.flow.get().watermarkApplied).toBe(true);
    await vi.waitFor(() => expect(w.saved).toEqual([`data:image/png;base64,${PNG}#marked`]));
  });

  it.each([
    ['enabled with text', { enabled: true, text: 'ACME' }, true],
    ['enabled with blank text', { enabled: true, text: '   ' }, false],
    ['disabled', { enabled: false, text: 'ACME' }, false],
  ])('the automatic watermark, %s', async (_, over, baked) => {
    const bake = vi.fn(async (url: string) => `${url}!`);
    const out = await applyAutoWatermark('data:,x', { ...DEFAULT_WATERMARK_SETTINGS, ...over }, bake);
    expect(out).toBe(baked ? 'data:,x!' : 'data:,x');
    expect(bake).toHaveBeenCalledTimes(baked ? 1 : 0);
  });
});

describe('screen-annotation items carried into a region capture', () => {
  const items = {
    shapes: [{ id: 's', x: 200, y: 100, width: 40, height: 20 }],
    penStrokes: [
      {
        id: 'p',
        width: 2,
        points: [
          { x: 100, y: 100 },
          { x: 120, y: 140 },
        ],
      },
    ],
    lineStrokes: [{ id: 'l', startX: 100, startY: 80, endX: 300, endY: 80 }],
    arrowStrokes: [{ id: 'a', startX: 80, startY: 60, endX: 100, endY: 200 }],
    textItems: [{ id: 't', x: 160, y: 120, fontSize: 20, text: 'hi' }],
  };

  it.each([
    [1, { x: 0, y: 0 }],
    [1.25, { x: 100, y: 50 }],
    [1.5, { x: 120, y: 60 }],
  ])('at pixel ratio %s with the region at %j', (ratio, offset) => {
    const placed = placeCarriedItems(items, ratio, offset) as typeof items;
    const at = (v: number, o: number) => v * ratio - o;
    expect(placed.shapes[0]).toMatchObject({
      x: at(200, offset.x),
      y: at(100, offset.y),
      width: 40 * ratio,
      height: 20 * ratio,
    });
    expect(placed.penStrokes[0].points).toEqual([
      { x: at(100, offset.x), y: at(100, offset.y) },
      { x: at(120, offset.x), y: at(140, offset.y) },
    ]);
    expect(placed.lineStrokes[0]).toMatchObject({
      startX: at(100, offset.x),
      startY: at(80, offset.y),
      endX: at(300, offset.x),
      endY: at(80, offset.y),
    });
    expect(placed.arrowStrokes[0]).toMatchObject({ startX: at(80, offset.x), endY: at(200, offset.y) });
    expect(placed.textItems[0]).toMatchObject({ x: at(160, offset.x), fontSize: 20 * ratio, text: 'hi' });
  });

  it('the offset of one region never moves the items of the next capture', async () => {
    const w = captureWindow(
      { isScreenAnnotationOpen: true },
      {
        waitForShellEvent: (async () => ({
          shapes: [{ id: 'drawable_1_1', zIndex: 1, x: 50, y: 50, width: 10, height: 10 }],
        })) as RoutingDeps['waitForShellEvent'],
      },
    );
    const on = w.handler;
    w.shell.handle('start_region_capture', () => null);
    // A selection sends its offset and is then cancelled.
    await on('trigger-rectangle-capture')({});
    w.routing.setSelectionOffset({ x: 30, y: 30 });
    await on('region-capture-cancelled')(null);
    // The next, full-screen capture carries the items at their own place.
    w.flow.set({ isScreenAnnotationOpen: true });
    w.shell.handle('capture_fullscreen', () => ({ data: PNG, width: 100, height: 100 }));
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    await on('trigger-capture')({});
    expect(w.stores.editor.getState().shapes[0]).toMatchObject({ x: 50, y: 50 });
  });
});

describe('scrolling capture and the recorder picks', () => {
  it('captureScrolling makes the small picker window and holds the flow', async () => {
    const w = captureWindow();
    await w.capture.captureScrolling();
    expect(w.windowOps).toEqual([
      'hide',
      'setDecorations false',
      'setResizable false',
      'setAlwaysOnTop true',
      'setMinSize {"width":460,"height":430}',
      'setSize {"width":460,"height":430}',
      'center',
      'wait 50',
      'show',
      'setFocus',
    ]);
    expect(w.flow.get()).toMatchObject({ isScrollCapturing: true, captureRunning: true });
    w.capture.endScrollCapture();
    await vi.waitFor(() => expect(w.flow.get()).toMatchObject({ isScrollCapturing: false, captureRunning: false }));
  });

  it('a scroll result opens the editor at natural size', async () => {
    const w = captureWindow({ activity: { kind: 'scrolling' } });
    await w.capture.completeScrollCapture(`data:image/png;base64,${PNG}`, 800, 5000);
    expect(w.flow.get().screenshot).toMatchObject({ isScrollCapture: true, width: 800, height: 5000 });
    expect(w.flow.get()).toMatchObject({ isScrollCapturing: false, captureRunning: false, appMode: 'editor' });
  });

  it('a GIF pick hands its frozen screen to the picker; confirming starts the tool bar over the region', async () => {
    const w = captureWindow();
    w.shell.handle('pick_gif_region', () => ({ data: PNG, width: 1920, height: 1080 }));
    w.shell.handle('complete_gif_region', (a) => a);
    await w.capture.captureGif();
    expect(w.events).toEqual([[PICK_EVENTS.gif.start, { data: PNG, width: 1920, height: 1080 }]]);
    expect(w.flow.get().captureRunning).toBe(true);
    await w.windowHandler(PICK_EVENTS.gif.confirmed)({
      x: 10,
      y: 20,
      width: 300,
      height: 200,
      captureWidth: 1920,
      captureHeight: 1080,
    });
    expect(w.shell.callsOf('complete_gif_region')[0].args).toEqual({ x: 10, y: 20, width: 300, height: 200 });
    expect(w.flow.get()).toMatchObject({
      isGifRecording: true,
      gifRegion: { x: 10, y: 20, width: 300, height: 200 },
      captureRunning: false,
    });
    expect(w.windowOps).toContain('setPosition {"x":500,"y":904}');
  });

  it.each(['gif', 'video'] as const)('a refused %s region ends the back end selection', async (kind) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const w = captureWindow();
    w.shell.handle(`pick_${kind}_region`, () => ({ data: PNG, width: 1920, height: 1080 }));
    w.shell.handle(`complete_${kind}_region`, () => {
      throw 'invalid args `x` for command: invalid value: integer `-20`';
    });
    w.shell.handle('cancel_region_capture', () => null);
    await (kind === 'gif' ? w.capture.captureGif() : w.capture.captureVideo());
    const detail = { x: -20, y: 0, width: 300, height: 200, captureWidth: 1920, captureHeight: 1080 };
    await w.windowHandler(kind === 'gif' ? PICK_EVENTS.gif.confirmed : PICK_EVENTS.video.confirmed)(detail);
    expect(w.shell.callsOf('cancel_region_capture')).toHaveLength(1);
    expect(w.flow.get()).toMatchObject({ captureRunning: false, isGifRecording: false, isVideoRecording: false });
  });

  it('a failed video pick tells the user why and returns to the launcher', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const w = captureWindow({ appMode: 'editor' });
    w.shell.handle('pick_video_region', () => {
      throw 'Already recording';
    });
    await w.capture.captureVideo();
    expect(w.failures).toEqual(['Already recording']);
    expect(w.flow.get()).toMatchObject({ appMode: 'compact', captureRunning: false });
  });

  it.each([
    [
      { width: 1920, height: 1080 },
      { x: 500, y: 904 },
    ],
    [
      { width: 800, height: 150 },
      { x: 4, y: 4 },
    ],
    [
      { width: 2560, height: 1440 },
      { x: 820, y: 1264 },
    ],
  ])('the recorder tool bar on a %j screen sits at %j', (screen, at) => {
    expect(placeRecorderToolbar(screen, { width: 920, height: 76 })).toEqual(at);
  });
});

describe('the saved-screenshot card', () => {
  it('writes the image to the temporary folder, names the file, then shows it as a screenshot', async () => {
    const writes: [string, number[]][] = [];
    const shown: unknown[] = [];
    const order: string[] = [];
    await notifyScreenshotSaved(
      'data:image/png;base64,AAEC',
      {
        tempDir: async () => '/tmp/',
        writeFile: async (p, b) => void writes.push([p, [...b]]),
        showNotification: async (a) => void (shown.push(a), order.push('shown')),
        now: () => 1234,
      },
      (path) => void order.push(`named ${path}`),
    );
    expect(writes).toEqual([['/tmp/screenshot_1234.png', [0, 1, 2]]]);
    // Named before the card can show: a Delete pressed at once already finds its capture.
    expect(order).toEqual(['named /tmp/screenshot_1234.png', 'shown']);
    expect(shown).toEqual([
      { filePath: '/tmp/screenshot_1234.png', fileSize: 3, durationMs: 0, mediaKind: 'screenshot' },
    ]);
  });
});

describe("the card's Delete", () => {
  beforeEach(() => void vi.spyOn(console, 'log').mockImplementation(() => undefined));
  /** A full-screen capture through the hotkey's event, waited for until its card file is named. */
  const capture = async (w: ReturnType<typeof captureWindow>) => {
    const before = w.saved.length;
    await w.handler('trigger-capture')({});
    await vi.waitFor(() => expect(w.saved.length).toBe(before + 1));
    return { path: `/tmp/screenshot_${w.saved.length}.png`, id: w.flow.get().screenshot!.captureId };
  };
  const full = (w: ReturnType<typeof captureWindow>) =>
    w.shell.handle('capture_fullscreen', () => ({ data: PNG, width: 1920, height: 1080 }));
  const del = (w: ReturnType<typeof captureWindow>, payload: { path?: string } | null) =>
    w.handler('delete-screenshot-editor')(payload);

  it.each([
    ['names the shown capture', (a: { path: string }) => ({ path: a.path })],
    ['names no file (an older sender)', () => ({})],
    ['has no payload', () => null],
  ])('that %s takes the editor out; the next capture opens', async (_, payload) => {
    const w = captureWindow();
    full(w);
    const a = await capture(w);
    await del(w, payload(a));
    expect(w.flow.get()).toMatchObject({ appMode: 'compact', screenshot: null });
    const b = await capture(w);
    expect(b.id).not.toBe(a.id);
    expect(w.flow.get()).toMatchObject({ appMode: 'editor', screenshot: { captureId: b.id } });
  });

  it('of an older card leaves the newer capture in the editor', async () => {
    const w = captureWindow();
    full(w);
    const a = await capture(w);
    const b = await capture(w);
    await del(w, { path: a.path });
    expect(w.flow.get()).toMatchObject({ appMode: 'editor', screenshot: { captureId: b.id } });
    await del(w, { path: b.path });
    expect(w.flow.get()).toMatchObject({ appMode: 'compact', screenshot: null });
    // A second press of a Delete already taken leaves the next capture alone too.
    const c = await capture(w);
    await del(w, { path: b.path });
    expect(w.flow.get()).toMatchObject({ appMode: 'editor', screenshot: { captureId: c.id } });
  });

  it('while the next capture is on its way: the deleted one goes, the next one opens with its own image', async () => {
    const w = captureWindow();
    full(w);
    const a = await capture(w);
    // The launcher's window is still being made when the next grab hands its image over.
    let release!: () => void;
    w.shell.handle('plugin:window|unmaximize', () => new Promise<void>((r) => (release = r)));
    const deleting = del(w, { path: a.path });
    await vi.waitFor(() => expect(release).toBeTypeOf('function'));
    const next = w.handler('trigger-capture')({});
    await vi.waitFor(() => expect(w.shell.callsOf('capture_fullscreen')).toHaveLength(2));
    release();
    await Promise.all([deleting, next]);
    const shown = w.flow.get();
    expect(shown.appMode).toBe('editor');
    expect(shown.screenshot?.captureId).toBeDefined();
    expect(shown.screenshot?.captureId).not.toBe(a.id);
  });

  it('of a capture parked behind the whiteboard: the whiteboard toggle never brings it back', async () => {
    const w = captureWindow();
    full(w);
    const a = await capture(w);
    await w.handler('trigger-whiteboard-toggle')({});
    expect(w.flow.get().parkedScreenshot?.captureId).toBe(a.id);
    await del(w, { path: a.path });
    expect(w.flow.get()).toMatchObject({ appMode: 'compact', parkedScreenshot: null, canSwitchBackToEditor: false });
    await w.handler('trigger-whiteboard-toggle')({});
    await w.handler('trigger-whiteboard-toggle')({});
    expect(w.flow.get()).toMatchObject({ appMode: 'compact', screenshot: null });
  });
});
