// The capture-flow provider of the main window: its state, the mode switches and the routing of
// shell events, wired to the shell, the item stores and the app options.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { createScreenAnnotation } from '../../annotation';
import { hasWatermarkText, useWatermark } from '../../editor/watermark';
import { useItemStore } from '../../engine/store';
import { currentWindow, emit, listen, once, type LogicalSize } from '../../core/api';
import {
  dispatchWindowEvent,
  onWindowEvent,
  type ShellEventName,
  type ShellEvents,
  type WindowEventName,
} from '../../core/events';
import { call } from '../../core/commands';
import { loadFonts } from '../fonts';
import { frontendLogger } from '../../core/log';
import { mediaUrl } from '../../core/media';
import { loadFirstFrame } from '../../recording/firstFrame';
import { useAppOptions } from '../options';
import { clipboard } from '../../core/plugins';
import {
  applyAutoWatermark,
  captureId,
  createCaptureFlow,
  createCaptureRouting,
  createEyedropper,
  createFlowStore,
  createRecorderHandOff,
  notifyScreenshotSaved,
  settle,
  shellCaptureCommands,
  type CaptureFlow,
  type CaptureFlowActions,
  type FinishCaptureInput,
  type FlowState,
  type FlowStore,
  type RecorderHandOff,
  type RoutingDeps,
} from '../../capture/flow';
import { CaptureFailureNotice, captureFailures } from './failureNotice';
import { setupShellListeners } from './listeners';
import { createModeSwitches, type ModeSwitches } from './switches';
import { shellWindow, type WindowPort } from './windowPort';

export type ScreenshotContextValue = FlowState &
  Omit<ModeSwitches, 'enterEditorSlots' | 'idle'> &
  CaptureFlowActions &
  RecorderHandOff & {
    flow: FlowStore;
    finishCapture(input: FinishCaptureInput): Promise<void>;
    endSelection(): void;
    updateScreenshot(dataUrl: string, width: number, height: number): void;
    /** Replaces the shown image only and marks the watermark as baked in (the watermark dialog). */
    updateScreenshotDataUrl(dataUrl: string): void;
    /** Replaces the shown image only (video and GIF frames). */
    updateScreenshotFrame(dataUrl: string): void;
    clearScreenshot(): void;
    toggleWatermark(): void;
    setWatermarkApplied(value: boolean): void;
  };

const ScreenshotContext = createContext<ScreenshotContextValue | null>(null);

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
/** A hidden window draws no frames: after a grab the editor switch must not wait for one forever. */
const FRAME_FALLBACK_MS = 50;
const frameOr = (ms: number) =>
  new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, ms);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      resolve();
    });
  });
const nextFrame = () => frameOr(FRAME_FALLBACK_MS);
/** A shown window on a busy machine may draw its next frame late, but draws it. */
const SHOWN_FRAME_FALLBACK_MS = 1000;

/**
 * Resolves true once the page's viewport is `size` and has been laid out and observed at it (two
 * frames: resize observers run after the frame's layout), false after `ms` without it.
 */
const viewportReaches = (size: LogicalSize, ms: number) =>
  new Promise<boolean>((resolve) => {
    const reached = () =>
      window.innerWidth === Math.round(size.width) && window.innerHeight === Math.round(size.height);
    const finish = (ok: boolean) => {
      clearTimeout(deadline);
      clearInterval(poll);
      window.removeEventListener('resize', check);
      if (!ok) return resolve(false);
      void frameOr(SHOWN_FRAME_FALLBACK_MS)
        .then(() => frameOr(SHOWN_FRAME_FALLBACK_MS))
        .then(() => resolve(true));
    };
    const check = () => {
      if (reached()) finish(true);
    };
    const deadline = setTimeout(() => finish(reached()), ms);
    const poll = setInterval(check, 50);
    window.addEventListener('resize', check);
    check();
  });

function waitForShellEvent<E extends ShellEventName>(event: E, ms: number): Promise<ShellEvents[E] | null> {
  return new Promise((resolve) => {
    const stop = once(event, ({ payload }) => {
      clearTimeout(timer);
      resolve(payload);
    });
    const timer = setTimeout(() => {
      stop();
      resolve(null);
    }, ms);
  });
}

function waitForWindowEvent(event: WindowEventName, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      stop();
      resolve();
    };
    const timer = setTimeout(done, ms);
    const stop = onWindowEvent(event, done);
  });
}

async function copyImage(dataUrl: string): Promise<void> {
  const bytes = new Uint8Array(await (await fetch(dataUrl)).arrayBuffer());
  await clipboard.writeImage(bytes);
}

export interface ScreenshotProviderProps {
  children?: ReactNode;
  /** Replaces the capture flow's actions (tests). */
  actions?: CaptureFlowActions;
  window?: WindowPort;
}

const currentCaptureWindow = {
  ...currentWindow,
  setPosition: (position: { x: number; y: number }) => call('plugin:window|set_position', { position }),
};

export function ScreenshotProvider({
  children,
  actions: givenActions,
  window: win = shellWindow,
}: ScreenshotProviderProps) {
  const editorStore = useItemStore('editor');
  const whiteboardStore = useItemStore('whiteboard');
  const { settings } = useAppOptions();
  // Read when a capture finishes, so the handlers made once at mount see the current option.
  const autoCopy = useRef(settings.autoCopyAfterCapture);
  autoCopy.current = settings.autoCopyAfterCapture;
  const { settings: watermarkSettings } = useWatermark();
  const watermark = useRef(watermarkSettings);
  watermark.current = watermarkSettings;

  const [core] = useState(() => {
    const flow = createFlowStore();
    const log = (scope: string, message: string, data?: unknown) => frontendLogger.scoped(scope, 'info', message, data);
    // The capture flow hands its results to the routing's editor hand-off, made just below.
    let openInEditor: (input: FinishCaptureInput) => Promise<void> = async () => undefined;
    const modes = createModeSwitches({
      flow,
      window: win,
      stores: { editor: editorStore, whiteboard: whiteboardStore },
      wait,
      nextFrame,
      viewportReaches,
      loadFonts: () => void loadFonts(),
      log,
    });
    const annotation = createScreenAnnotation({
      flow,
      switchToCompactMode: modes.switchToCompactMode,
      window: win,
      screenSize: () => ({
        width: Math.round(window.screen.width * (window.devicePixelRatio || 1)),
        height: Math.round(window.screen.height * (window.devicePixelRatio || 1)),
      }),
      log: (message, data) => log('capture.annotation', message, data),
    });
    const handOff = createRecorderHandOff({
      flow,
      modes,
      window: win,
      call,
      wait,
      log: (scope, level, message, data) => frontendLogger.scoped(scope, level, message, data),
      recordingSource: mediaUrl,
      loadFirstFrame: (src, isGif) => loadFirstFrame(src, isGif),
      now: () => Date.now(),
      showFailure: captureFailures.report,
    });
    const capture: CaptureFlow = createCaptureFlow({
      flow,
      commands: shellCaptureCommands,
      window: currentCaptureWindow,
      wait,
      openInEditor: (input) => openInEditor(input),
      switchToLauncher: modes.switchToCompactMode,
      applyAutoWatermark: (url) => applyAutoWatermark(url, watermark.current),
      dispatchWindowEvent,
      showFailure: captureFailures.report,
      log: (scope, level, message, data) => frontendLogger.scoped(scope, level, message, data),
      screen: () => ({
        width: window.screen.width,
        height: window.screen.height,
        availWidth: window.screen.availWidth,
        availHeight: window.screen.availHeight,
      }),
      pixelRatio: () => window.devicePixelRatio || 1,
      innerSize: () => ({ width: window.innerWidth, height: window.innerHeight }),
    });
    const actions: CaptureFlowActions = givenActions ?? {
      startScreenAnnotation: annotation.startScreenAnnotation,
      stopScreenAnnotation: annotation.stopScreenAnnotation,
      captureScreen: capture.captureScreen,
      captureEveryMonitor: capture.captureEveryMonitor,
      captureRectangle: capture.captureRectangle,
      captureCircle: capture.captureCircle,
      captureLasso: capture.captureLasso,
      captureScrolling: capture.captureScrolling,
      completeScrollCapture: capture.completeScrollCapture,
      endScrollCapture: capture.endScrollCapture,
      captureGif: capture.captureGif,
      captureVideo: capture.captureVideo,
      applyAutoWatermark: (url) => applyAutoWatermark(url, watermark.current),
      captureVoiceover: handOff.captureVoiceover,
      openVideoAnnotation: handOff.openVideoAnnotation,
      screenAnnotationClosed: annotation.closed,
      startEyedropper: createEyedropper(flow),
    };
    const deps: RoutingDeps = {
      flow,
      modes,
      actions,
      editorStore,
      call,
      emit,
      waitForShellEvent,
      waitForWindowEvent,
      dispatchWindowEvent,
      decodeImage: async (url) => {
        const image = new Image();
        image.src = url;
        await image.decode();
      },
      writeClipboardText: clipboard.writeText,
      showWindow: async () => {
        await currentWindow.show();
        await currentWindow.setFocus();
      },
      autoCopy: () => autoCopy.current,
      copyImageToClipboard: copyImage,
      log,
      now: () => Date.now(),
      random: Math.random,
      notifyScreenshotSaved: (url, saved) => notifyScreenshotSaved(url, undefined, saved),
      pixelRatio: () => window.devicePixelRatio || 1,
    };
    const routing = createCaptureRouting(deps);
    openInEditor = routing.finishCapture;
    return { flow, modes, actions, handOff, routing, capture };
  });

  useEffect(() => {
    const setup = setupShellListeners(
      core.routing.handlers,
      async (event, handler) =>
        listen(event, ({ payload }) => {
          Promise.resolve()
            .then(() => handler(payload))
            .catch((error: unknown) => console.error(`Handling ${event} failed:`, error));
        }),
      (command) => call(command),
    );
    const picks = core.capture.windowHandlers;
    const drops = [
      onWindowEvent('region-selection-offset', core.routing.setSelectionOffset),
      onWindowEvent('gif-region-confirmed', (d) => void picks['gif-region-confirmed'](d)),
      onWindowEvent('video-region-confirmed', (d) => void picks['video-region-confirmed'](d)),
      onWindowEvent('gif-region-cancelled', () => void picks['gif-region-cancelled']()),
      onWindowEvent('video-region-cancelled', () => void picks['video-region-cancelled']()),
    ];
    return () => {
      setup.dispose();
      drops.forEach((drop) => drop());
    };
  }, [core]);

  const state = useSyncExternalStore(core.flow.subscribe, core.flow.get, core.flow.get);
  const value = useMemo<ScreenshotContextValue>(() => {
    const { flow, modes, actions, routing, handOff } = core;
    return {
      ...state,
      ...handOff,
      ...actions,
      switchToCompactMode: modes.switchToCompactMode,
      switchToEditorMode: modes.switchToEditorMode,
      switchToWhiteboardMode: modes.switchToWhiteboardMode,
      switchBackToEditor: modes.switchBackToEditor,
      returnToLauncher: modes.returnToLauncher,
      flow,
      finishCapture: routing.finishCapture,
      endSelection: () => settle(flow),
      updateScreenshot: (dataUrl, width, height) => {
        const current = flow.get().screenshot;
        const now = Date.now();
        flow.set({
          screenshot: current
            ? { ...current, dataUrl, originalDataUrl: dataUrl, width, height, timestamp: now }
            : {
                dataUrl,
                originalDataUrl: dataUrl,
                width,
                height,
                timestamp: now,
                captureId: captureId(now, Math.random()),
              },
          watermarkApplied: false,
        });
      },
      updateScreenshotDataUrl: (dataUrl) => {
        const current = flow.get().screenshot;
        if (current) flow.set({ screenshot: { ...current, dataUrl, timestamp: Date.now() }, watermarkApplied: true });
      },
      updateScreenshotFrame: (dataUrl) => {
        const current = flow.get().screenshot;
        if (current) flow.set({ screenshot: { ...current, dataUrl, timestamp: Date.now() } });
      },
      clearScreenshot: () => flow.set({ screenshot: null, captureError: null }),
      toggleWatermark: () => {
        const { screenshot, watermarkApplied } = flow.get();
        if (!screenshot) return;
        if (watermarkApplied) flow.set({ watermarkApplied: false });
        else if (hasWatermarkText(watermark.current)) flow.set({ watermarkApplied: true });
      },
      setWatermarkApplied: (value) => flow.set({ watermarkApplied: value }),
    };
  }, [core, state]);

  return (
    <ScreenshotContext.Provider value={value}>
      {children}
      <CaptureFailureNotice />
    </ScreenshotContext.Provider>
  );
}

export function useScreenshot(): ScreenshotContextValue {
  const value = useContext(ScreenshotContext);
  if (!value) throw new Error('useScreenshot must be used within a ScreenshotProvider');
  return value;
}

export function useOptionalScreenshot(): ScreenshotContextValue | null {
  return useContext(ScreenshotContext);
}
