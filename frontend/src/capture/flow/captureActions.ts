// Every still capture the main window starts: full screen, all monitors, the three region shapes,
// scrolling capture and the region picks of the recorders. Each start path asks `canStart` and
// claims the flow in the same synchronous step, so a second trigger arriving while the first is
// still awaiting sees the claim and is refused.
import { call, type CaptureResult, type RegionRect } from '../../core/commands';
import type { DispatchWindowEvent, RegionConfirmedDetail, WindowEventName, WindowEvents } from '../../core/events';
import { canStart, type Activity, type Recorder } from './activity';
import { claimCapture, isOwnClaim, settle } from './claim';
import type { FlowStore, Region, SelectionMode } from './flowState';
import { placeRecorderToolbar } from './placement';
import type { FinishCaptureInput } from './routing';

const toPngDataUrl = (data: string) => `data:image/png;base64,${data}`;

/** Grabs must not see the main window: it is hidden and given time to leave the screen. */
const HIDE_BEFORE_CAPTURE_MS = 300;

/** The capture commands the start paths use. */
interface CaptureCommands {
  captureFullscreen(): Promise<CaptureResult>;
  captureAllMonitors(): Promise<CaptureResult>;
  startRegionCapture(): Promise<CaptureResult>;
  pickGifRegion(): Promise<CaptureResult>;
  pickVideoRegion(): Promise<CaptureResult>;
  completeGifRegion(region: Region): Promise<RegionRect>;
  completeVideoRegion(region: Region): Promise<RegionRect>;
  cancelRegionCapture(): Promise<void>;
}

export const shellCaptureCommands: CaptureCommands = {
  captureFullscreen: () => call('capture_fullscreen'),
  captureAllMonitors: () => call('capture_all_monitors'),
  startRegionCapture: () => call('start_region_capture'),
  pickGifRegion: () => call('pick_gif_region'),
  pickVideoRegion: () => call('pick_video_region'),
  completeGifRegion: (r) => call('complete_gif_region', { ...r }),
  completeVideoRegion: (r) => call('complete_video_region', { ...r }),
  cancelRegionCapture: () => call('cancel_region_capture'),
};

const SCROLL_WINDOW_SIZE = { width: 460, height: 430 };
const RECORDER_TOOLBAR_SIZE = { width: 920, height: 76 };
const SCROLL_SHOW_PAUSE_MS = 50;
const RECORDER_SHOW_PAUSE_MS = 80;

export const PICK_EVENTS = {
  gif: { start: 'start-gif-region-selection', confirmed: 'gif-region-confirmed', cancelled: 'gif-region-cancelled' },
  video: {
    start: 'start-video-region-selection',
    confirmed: 'video-region-confirmed',
    cancelled: 'video-region-cancelled',
  },
} as const;

export interface CaptureWindow {
  show(): Promise<void>;
  hide(): Promise<void>;
  setFocus(): Promise<void>;
  setDecorations(value: boolean): Promise<void>;
  setResizable(value: boolean): Promise<void>;
  setAlwaysOnTop(value: boolean): Promise<void>;
  setMinSize(size: { width: number; height: number } | null): Promise<void>;
  setSize(size: { width: number; height: number }): Promise<void>;
  setPosition(position: { x: number; y: number }): Promise<void>;
  center(): Promise<void>;
}

interface CaptureFlowDeps {
  flow: FlowStore;
  commands: CaptureCommands;
  window: CaptureWindow;
  wait(ms: number): Promise<void>;
  /** The editor hand-off (`openCaptureInEditor`). */
  openInEditor(input: FinishCaptureInput): Promise<void>;
  switchToLauncher(): Promise<void>;
  /** The image with the watermark baked in when the settings ask for it; else the input. */
  applyAutoWatermark(dataUrl: string): Promise<string>;
  dispatchWindowEvent: DispatchWindowEvent;
  /** A message that outlives the return to the launcher. */
  showFailure(message: string): void;
  log(scope: string, level: 'info' | 'error', message: string, data?: unknown): void;
  /** Logical size of the screen and what the video debug line reports. */
  screen(): { width: number; height: number; availWidth: number; availHeight: number };
  pixelRatio(): number;
  innerSize(): { width: number; height: number };
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

const GRABBING: Activity = Object.freeze({ kind: 'grabbing' });

/** The region's start is over (its command answered): the editor frame drops its veil. */
export function dropVeil(flow: FlowStore): void {
  const a = flow.get().activity;
  if ((a.kind === 'preCapture' || a.kind === 'selecting') && a.veil) flow.set({ activity: { ...a, veil: false } });
}

export function createCaptureFlow(deps: CaptureFlowDeps) {
  const { flow, commands, window: win } = deps;
  const info = (message: string, data?: unknown) => deps.log('capture', 'info', message, data);

  const showAgain = async () => {
    await win.show().catch(() => undefined);
    await win.setFocus().catch(() => undefined);
  };

  const launcherOrShow = async () => {
    try {
      await deps.switchToLauncher();
    } catch {
      await showAgain();
    }
  };

  const watermarked = async (dataUrl: string) => {
    const shown = await deps.applyAutoWatermark(dataUrl);
    return { shown, applied: shown !== dataUrl };
  };

  const toEditor = async (result: CaptureResult, isScrollCapture = false) => {
    const plain = toPngDataUrl(result.data);
    const { shown, applied } = await watermarked(plain);
    await deps.openInEditor({
      dataUrl: shown,
      originalDataUrl: plain,
      width: result.width,
      height: result.height,
      watermarkApplied: applied,
      ...(isScrollCapture ? { isScrollCapture: true } : {}),
    });
  };

  /** A monitor grab: the window leaves the screen first, then the grab opens the editor. */
  const monitorCapture =
    (grab: () => Promise<CaptureResult>, label: 'screen' | 'monitors') =>
    async (handed?: unknown): Promise<void> => {
      const own = isOwnClaim(flow, handed) ? handed : null;
      const s = flow.get();
      if (!own && !canStart(s.activity, 'screen')) {
        if (label === 'screen')
          info('captureScreen skipped', { isCapturing: s.isCapturing, isCapturingRef: s.captureRunning });
        return;
      }
      if (label === 'screen') info('captureScreen start');
      deps.dispatchWindowEvent('ocr-cancel-all');
      const claim = own ?? claimCapture(flow, GRABBING);
      flow.set({ activity: GRABBING, captureError: null });
      try {
        if (label === 'screen') console.log('Starting fullscreen capture');
        await win.hide().catch(() => undefined);
        await deps.wait(HIDE_BEFORE_CAPTURE_MS);
        const result = await grab();
        if (label === 'screen') console.log(`Fullscreen capture successful: ${result.width}x${result.height}`);
        await toEditor(result);
      } catch (error) {
        const message = messageOf(error);
        flow.set({ captureError: message });
        if (label === 'screen') {
          console.error('Fullscreen capture failed:', error);
          deps.log('capture', 'error', 'captureScreen failed', { message });
        } else console.error('All monitors capture failed:', error);
        await showAgain();
      } finally {
        // The editor hand-off ends the claim itself; a failed grab still owns the flow here.
        if (isOwnClaim(flow, claim)) claim.release();
      }
    };

  const regionCapture = (mode: SelectionMode) => async (): Promise<void> => {
    const name = `capture${mode[0].toUpperCase()}${mode.slice(1)}`;
    const s = flow.get();
    if (!canStart(s.activity, 'region')) {
      info(`${name} skipped`, {
        isCapturing: s.isCapturing,
        isSelecting: s.isSelecting,
        isPreCapture: s.isPreCapture,
        isCapturingRef: s.captureRunning,
      });
      return;
    }
    const claim = claimCapture(flow, { kind: 'preCapture', mode, quick: false, veil: true });
    info(`${name} start`);
    deps.dispatchWindowEvent('ocr-cancel-all');
    if (mode === 'rectangle') await win.hide().catch(() => undefined);
    flow.set({ captureError: null });
    try {
      await commands.startRegionCapture();
    } catch (error) {
      const message = messageOf(error);
      deps.log('capture', 'error', `${name} failed`, { message });
      if (isOwnClaim(flow, claim)) claim.release();
      deps.showFailure(message);
      await launcherOrShow();
    } finally {
      dropVeil(flow);
    }
  };

  const captureScrolling = async (handed?: unknown): Promise<void> => {
    const own = isOwnClaim(flow, handed);
    const s = flow.get();
    if (!own && !canStart(s.activity, 'scrolling')) {
      info('captureScrolling skipped', {
        isCapturing: s.isCapturing,
        isSelecting: s.isSelecting,
        isScrollCapturing: s.isScrollCapturing,
        isCapturingRef: s.captureRunning,
      });
      return;
    }
    if (!own) claimCapture(flow);
    info('captureScrolling start');
    try {
      await win.hide();
      await win.setDecorations(false);
      await win.setResizable(false);
      await win.setAlwaysOnTop(true);
      await win.setMinSize(SCROLL_WINDOW_SIZE);
      await win.setSize(SCROLL_WINDOW_SIZE);
      await win.center();
      await deps.wait(SCROLL_SHOW_PAUSE_MS);
      await win.show();
      await win.setFocus();
    } catch (error) {
      deps.log('capture', 'error', 'captureScrolling setup failed', { message: messageOf(error) });
      await showAgain();
    }
    flow.set({ activity: { kind: 'scrolling' } });
  };

  const completeScrollCapture = async (dataUrl: string, width: number, height: number): Promise<void> => {
    const base64 = dataUrl.slice(dataUrl.indexOf(',') + 1);
    await toEditor({ data: base64, width, height }, true);
  };

  const endScrollCapture = (): void => {
    settle(flow);
    deps.switchToLauncher().catch((e: unknown) => console.error('Failed to return to the launcher:', e));
  };

  const pickFailed = async (kind: 'gif' | 'video', error: unknown) => {
    console.error(kind === 'gif' ? 'GIF region pick failed:' : 'Video region pick failed:', error);
    settle(flow);
    flow.set({ captureError: messageOf(error) });
    deps.showFailure(messageOf(error));
    await launcherOrShow();
  };

  const pick = (recorder: Recorder) => async (): Promise<void> => {
    const s = flow.get();
    if (!canStart(s.activity, recorder)) {
      if (recorder === 'video')
        info('captureVideo skipped', {
          isCapturing: s.isCapturing,
          isGifRecording: s.isGifRecording,
          isVideoRecording: s.isVideoRecording,
          isCapturingRef: s.captureRunning,
        });
      return;
    }
    claimCapture(flow, { kind: 'picking', recorder });
    if (recorder === 'video') info('captureVideo start');
    try {
      const result = await (recorder === 'gif' ? commands.pickGifRegion() : commands.pickVideoRegion());
      deps.dispatchWindowEvent(PICK_EVENTS[recorder].start, result);
    } catch (error) {
      await pickFailed(recorder, error);
    }
  };

  const showRecorderToolbar = async () => {
    await win.setDecorations(false);
    await win.setResizable(false);
    await win.setSize(RECORDER_TOOLBAR_SIZE);
    await win.setPosition(placeRecorderToolbar(deps.screen(), RECORDER_TOOLBAR_SIZE));
    await win.setAlwaysOnTop(true);
    await deps.wait(RECORDER_SHOW_PAUSE_MS);
    await win.show();
    await win.setFocus();
  };

  const regionOf = (d: RegionConfirmedDetail): Region => ({ x: d.x, y: d.y, width: d.width, height: d.height });

  /** A picked region starts its recorder: the back end takes the region, the window becomes its bar. */
  const onRegionConfirmed = (recorder: Recorder) => async (detail: RegionConfirmedDetail) => {
    const region = regionOf(detail);
    try {
      if (recorder === 'gif') await commands.completeGifRegion(region);
      else {
        const screen = deps.screen();
        deps.log('capture.video', 'info', '[VIDEO DEBUG FE] video-region-confirmed received', {
          region,
          devicePixelRatio: deps.pixelRatio(),
          screen: { width: screen.width, height: screen.height },
          availScreen: { width: screen.availWidth, height: screen.availHeight },
          inner: deps.innerSize(),
        });
        await commands.completeVideoRegion(region);
        deps.log('capture.video', 'info', '[VIDEO DEBUG FE] complete_video_region invoked successfully', { region });
      }
      await win.setDecorations(false);
      await win.setResizable(false);
      settle(
        flow,
        recorder === 'gif'
          ? { kind: 'recording', recorder, region }
          : { kind: 'recording', recorder, region, settings: detail.settings ?? null },
      );
      await showRecorderToolbar();
    } catch (error) {
      console.error(
        recorder === 'gif' ? 'GIF region confirmed handler failed:' : 'Video region confirmed handler failed:',
        error,
      );
      if (flow.get().activity.kind === 'picking') {
        settle(flow);
        // The back end's selection ends with the pick, whatever refused it.
        await commands.cancelRegionCapture().catch(() => undefined);
      }
      flow.set({ captureError: messageOf(error) });
      deps.showFailure(messageOf(error));
      await launcherOrShow();
    }
  };

  const onPickCancelled = async () => {
    settle(flow);
    await commands.cancelRegionCapture().catch(() => undefined);
    await deps.switchToLauncher().catch(() => undefined);
  };

  return {
    captureScreen: monitorCapture(commands.captureFullscreen, 'screen'),
    captureEveryMonitor: monitorCapture(commands.captureAllMonitors, 'monitors'),
    captureRectangle: regionCapture('rectangle'),
    captureCircle: regionCapture('circle'),
    captureLasso: regionCapture('lasso'),
    captureScrolling,
    completeScrollCapture,
    endScrollCapture,
    captureGif: pick('gif'),
    captureVideo: pick('video'),
    /** Window events of the region pickers, by name. */
    windowHandlers: {
      [PICK_EVENTS.gif.confirmed]: onRegionConfirmed('gif'),
      [PICK_EVENTS.video.confirmed]: onRegionConfirmed('video'),
      [PICK_EVENTS.gif.cancelled]: onPickCancelled,
      [PICK_EVENTS.video.cancelled]: onPickCancelled,
    } satisfies { [E in WindowEventName]?: (detail: WindowEvents[E]) => Promise<void> },
  };
}

export type CaptureFlow = ReturnType<typeof createCaptureFlow>;
