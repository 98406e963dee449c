// The main window's side of screen annotation: opening the tool bar over the primary monitor
// (the tool bar then opens the overlay), closing both, and bringing the main window back when it
// was hidden for the annotation.
import { call } from '../core/commands';

interface AnnotationFlags {
  isCapturing: boolean;
  isSelecting: boolean;
  isGifRecording: boolean;
  isVideoRecording: boolean;
  captureRunning: boolean;
  isScreenAnnotationOpen: boolean;
}

interface ScreenAnnotationDeps {
  flow: { get(): AnnotationFlags & { appMode: string }; set(patch: { isScreenAnnotationOpen: boolean }): void };
  switchToCompactMode(): Promise<void>;
  window: { hide(): Promise<void>; show(): Promise<void>; setFocus(): Promise<void> };
  /** The screen's size in physical pixels, when no monitor list can be had. */
  screenSize(): { width: number; height: number };
  log(message: string, data?: unknown): void;
}

export function createScreenAnnotation(deps: ScreenAnnotationDeps) {
  const { flow, log } = deps;
  let restoreHost = false;

  const restore = async () => {
    if (!restoreHost) return;
    restoreHost = false;
    try {
      await deps.window.show();
      await deps.window.setFocus();
    } catch (error) {
      log('restore screen annotation host failed', { error: String(error) });
    }
  };

  const stop = async () => {
    // Each step on its own: a refused click-through switch must not leave the windows open.
    for (const step of [
      () => call('set_annotation_interactive', { interactive: false }),
      () => call('cleanup_annotations'),
    ]) {
      try {
        await step();
      } catch (error) {
        log('stopScreenAnnotation failed', { error: String(error) });
      }
    }
    flow.set({ isScreenAnnotationOpen: false });
    await restore();
  };

  const start = async (options: { preserveCurrentWindow?: boolean } = {}) => {
    const s = flow.get();
    if (s.isCapturing || s.isSelecting || s.isGifRecording || s.isVideoRecording || s.captureRunning) {
      log('startScreenAnnotation skipped', {
        isCapturing: s.isCapturing,
        isSelecting: s.isSelecting,
        isGifRecording: s.isGifRecording,
        isVideoRecording: s.isVideoRecording,
        captureInFlight: s.captureRunning,
      });
      return;
    }
    if (s.isScreenAnnotationOpen) return stop();
    try {
      await call('cleanup_annotations');
      if (options.preserveCurrentWindow && s.appMode !== 'compact') {
        await deps.window.hide();
        restoreHost = true;
      } else if (s.appMode !== 'compact') {
        await deps.switchToCompactMode();
      }
      const monitors = await call('get_monitors_info').catch(() => []);
      const m = monitors.find((x) => x.is_primary) ?? monitors[0];
      const screen = deps.screenSize();
      const rect = m ?? { x: 0, y: 0, width: screen.width, height: screen.height };
      await call('show_annotation_sidebar', {
        regionX: rect.x,
        regionY: rect.y,
        regionW: rect.width,
        regionH: rect.height,
      });
      await call('set_annotation_interactive', { interactive: false });
      flow.set({ isScreenAnnotationOpen: true });
    } catch (error) {
      log('startScreenAnnotation failed', { error: String(error) });
      flow.set({ isScreenAnnotationOpen: false });
      await restore();
    }
  };

  return {
    startScreenAnnotation: start,
    stopScreenAnnotation: stop,
    /** `screen-annotation-closed`: both windows are gone. */
    closed: async () => {
      flow.set({ isScreenAnnotationOpen: false });
      await restore();
    },
  };
}
