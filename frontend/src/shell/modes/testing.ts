// A main window for mode and routing tests: a fake shell that records every window operation in
// one log with the waits, real item stores, and capture actions that record their calls.
import { testStore } from '../../engine/store/testing';
import { createFakeShell, type FakeShell } from '../../core/fake-shell';
import { call } from '../../core/commands';
import { setShellTransport } from '../../core/transport';
import type { ShellEventName } from '../../core/events';
import {
  createCaptureRouting,
  createFlowStore,
  routeHandler,
  type CaptureFlowActions,
  type FlowFields,
  type RoutingDeps,
} from '../../capture/flow';
import { createModeSwitches } from './switches';
import { shellWindow } from './windowPort';

const describeArgs = (args: unknown) => {
  if (!args || typeof args !== 'object' || Object.keys(args).length === 0) return '';
  const a = args as Record<string, unknown>;
  if ('size' in a)
    return a.size ? ` ${(a.size as { width: number }).width}x${(a.size as { height: number }).height}` : ' none';
  if ('value' in a) return ` ${String(a.value)}`;
  return ` ${JSON.stringify(a)}`;
};

export function testWindow(initial: Partial<FlowFields> = {}) {
  const log: string[] = [];
  const shell: FakeShell = createFakeShell('main');
  const window = [
    'show',
    'hide',
    'set_focus',
    'unmaximize',
    'set_size',
    'set_min_size',
    'center',
    'set_resizable',
    'set_decorations',
    'set_always_on_top',
  ];
  for (const op of window) shell.handle(`plugin:window|${op}`, (args) => void log.push(`${op}${describeArgs(args)}`));
  shell.handle('maximize_to_work_area', () => {
    log.push('maximize_to_work_area');
    return { width: 1920, height: 1048 };
  });
  setShellTransport(shell);

  const flow = createFlowStore(initial);
  const stores = { editor: testStore('editor'), whiteboard: testStore('whiteboard') };
  const modes = createModeSwitches({
    flow,
    window: shellWindow,
    stores,
    wait: async (ms) => void log.push(`wait ${ms}`),
    nextFrame: async () => void log.push('frame'),
    viewportReaches: async (size) => {
      log.push(`viewport ${size.width}x${size.height}`);
      return true;
    },
    loadFonts: () => void log.push('fonts'),
    log: () => undefined,
  });

  const actionCalls: string[] = [];
  const record = (name: string) => async () => void actionCalls.push(name);
  const actions: CaptureFlowActions = {
    captureScreen: record('captureScreen'),
    captureEveryMonitor: record('captureEveryMonitor'),
    captureRectangle: record('captureRectangle'),
    captureCircle: record('captureCircle'),
    captureLasso: record('captureLasso'),
    captureScrolling: record('captureScrolling'),
    completeScrollCapture: record('completeScrollCapture'),
    endScrollCapture: () => void actionCalls.push('endScrollCapture'),
    captureGif: record('captureGif'),
    captureVideo: record('captureVideo'),
    captureVoiceover: record('captureVoiceover'),
    startScreenAnnotation: async () => {
      actionCalls.push('startScreenAnnotation');
      flow.set({ isScreenAnnotationOpen: true });
    },
    stopScreenAnnotation: async () => {
      actionCalls.push('stopScreenAnnotation');
      flow.set({ isScreenAnnotationOpen: false });
    },
    openVideoAnnotation: async (path) => void actionCalls.push(`openVideoAnnotation ${path}`),
    startEyedropper: record('startEyedropper'),
    applyAutoWatermark: async (url) => url,
  };

  const invoked: string[] = [];
  const deps: RoutingDeps = {
    flow,
    modes,
    actions,
    editorStore: stores.editor,
    call: async (command, ...params) => {
      invoked.push(command);
      return call(command, ...params);
    },
    emit: async (event, payload) => shell.emit(event, payload),
    waitForShellEvent: async () => null,
    waitForWindowEvent: async () => undefined,
    dispatchWindowEvent: () => undefined,
    decodeImage: async () => undefined,
    writeClipboardText: async (text) => void invoked.push(`clipboard ${text}`),
    showWindow: async () => void log.push('show-window'),
    autoCopy: () => false,
    copyImageToClipboard: async () => undefined,
    log: () => undefined,
    now: () => 1_700_000_000_000,
    random: () => 0.5,
  };
  const routing = createCaptureRouting(deps);
  const handler = <E extends ShellEventName>(event: E) => routeHandler(routing.handlers, event)!;
  return { log, shell, flow, stores, modes, routing, handler, actionCalls, invoked, deps };
}
