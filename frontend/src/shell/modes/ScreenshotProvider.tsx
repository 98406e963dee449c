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
import { useItemStore } from '../../engine/store';
import { currentWindow, emit, listen, once } from '../../core/api';
import { call } from '../../core/commands';
import { loadFonts } from '../fonts';
import { frontendLogger } from '../../core/log';
import { mediaUrl } from '../../core/media';
import { loadFirstFrame } from '../../recording/firstFrame';
import { useAppOptions } from '../options';
import { clipboard } from '../../core/plugins';
import { createStandInCaptureFlow, type CaptureFlowActions } from './captureFlow';
import { createFlowStore, type FlowState, type FlowStore } from './flowState';
import { setupShellListeners } from './listeners';
import { captureId, createCaptureRouting, type FinishCaptureInput, type RoutingDeps } from './routing';
import { createRecorderHandOff, type RecorderHandOff } from './recorderHandOff';
import { createModeSwitches, type ModeSwitches } from './switches';
import { shellWindow, type WindowPort } from './windowPort';

export const REGION_SELECTION_OFFSET_EVENT = 'region-selection-offset';

export type ScreenshotContextValue = FlowState &
  Omit<ModeSwitches, 'enterEditorSlots'> &
  CaptureFlowActions &
  Omit<RecorderHandOff, 'screenAnnotationClosed'> & {
    flow: FlowStore;
    finishCapture(input: FinishCaptureInput): Promise<void>;
    endSelection(): void;
    updateScreenshot(dataUrl: string, width: number, height: number): void;
    setWatermarkApplied(value: boolean): void;
  };

const ScreenshotContext = createContext<ScreenshotContextValue | null>(null);

const wait = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));
const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));

function waitForShellEvent<T>(event: string, ms: number): Promise<T | null> {
  return new Promise((resolve) => {
    const stop = once<T>(event, ({ payload }) => {
      clearTimeout(timer);
      resolve(payload);
    });
    const timer = setTimeout(() => {
      stop();
      resolve(null);
    }, ms);
  });
}

function waitForWindowEvent(event: string, ms: number): Promise<void> {
  return new Promise((resolve) => {
    const done = () => {
      clearTimeout(timer);
      window.removeEventListener(event, done);
      resolve();
    };
    const timer = setTimeout(done, ms);
    window.addEventListener(event, done);
  });
}

async function copyImage(dataUrl: string): Promise<void> {
  const bytes = new Uint8Array(await (await fetch(dataUrl)).arrayBuffer());
  await clipboard.writeImage(bytes);
}

export interface ScreenshotProviderProps {
  children?: ReactNode;
  /** The capture feature's actions; stand-ins until it is built. */
  actions?: CaptureFlowActions;
  window?: WindowPort;
}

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

  const [core] = useState(() => {
    const flow = createFlowStore();
    const log = (scope: string, message: string, data?: unknown) => frontendLogger.scoped(scope, 'info', message, data);
    const modes = createModeSwitches({
      flow,
      window: win,
      stores: { editor: editorStore, whiteboard: whiteboardStore },
      wait,
      nextFrame,
      loadFonts: () => void loadFonts(),
      log,
    });
    const handOff = createRecorderHandOff({
      flow,
      modes,
      window: win,
      call,
      wait,
      log: (scope, level, message, data) => frontendLogger.scoped(scope, level, message, data),
      recordingSource: mediaUrl,
      // VIDEO ANNOTATION SEAM: the annotation timeline's frame loading replaces the first picture.
      loadFirstFrame: (src, isGif) => loadFirstFrame(src, isGif),
      screenSize: () => ({
        width: Math.round(window.screen.width * (window.devicePixelRatio || 1)),
        height: Math.round(window.screen.height * (window.devicePixelRatio || 1)),
      }),
      now: () => Date.now(),
    });
    const actions: CaptureFlowActions = givenActions ?? {
      ...createStandInCaptureFlow(flow),
      captureVoiceover: handOff.captureVoiceover,
      startScreenAnnotation: handOff.startScreenAnnotation,
      stopScreenAnnotation: handOff.stopScreenAnnotation,
      openVideoAnnotation: handOff.openVideoAnnotation,
      screenAnnotationClosed: handOff.screenAnnotationClosed,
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
      dispatchWindowEvent: (event, detail) => window.dispatchEvent(new CustomEvent(event, { detail })),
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
    };
    return { flow, modes, actions, handOff, routing: createCaptureRouting(deps) };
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
    const onOffset = (e: Event) => core.routing.setSelectionOffset((e as CustomEvent<{ x: number; y: number }>).detail);
    window.addEventListener(REGION_SELECTION_OFFSET_EVENT, onOffset);
    return () => {
      setup.dispose();
      window.removeEventListener(REGION_SELECTION_OFFSET_EVENT, onOffset);
    };
  }, [core]);

  const state = useSyncExternalStore(core.flow.subscribe, core.flow.get, core.flow.get);
  const value = useMemo<ScreenshotContextValue>(() => {
    const { flow, modes, actions, routing, handOff } = core;
    const { screenAnnotationClosed: _closed, ...handOffActions } = handOff;
    return {
      ...state,
      ...handOffActions,
      ...actions,
      switchToCompactMode: modes.switchToCompactMode,
      switchToEditorMode: modes.switchToEditorMode,
      switchToWhiteboardMode: modes.switchToWhiteboardMode,
      switchBackToEditor: modes.switchBackToEditor,
      returnToLauncher: modes.returnToLauncher,
      flow,
      finishCapture: routing.finishCapture,
      endSelection: () =>
        flow.set({
          isSelecting: false,
          selectionData: null,
          captureRunning: false,
          isCapturing: false,
          isQuickCapture: false,
        }),
      updateScreenshot: (dataUrl, width, height) => {
        const current = flow.get().screenshot;
        const now = Date.now();
        flow.set({
          screenshot: current
            ? { ...current, dataUrl, originalDataUrl: dataUrl, width, height }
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
      setWatermarkApplied: (value) => flow.set({ watermarkApplied: value }),
    };
  }, [core, state]);

  return <ScreenshotContext.Provider value={value}>{children}</ScreenshotContext.Provider>;
}

export function useScreenshot(): ScreenshotContextValue {
  const value = useContext(ScreenshotContext);
  if (!value) throw new Error('useScreenshot must be used within a ScreenshotProvider');
  return value;
}

export function useOptionalScreenshot(): ScreenshotContextValue | null {
  return useContext(ScreenshotContext);
}
