// The main window's side of the recorders: the voice recorder's window, the end of GIF and video
// recordings, and opening a recording for annotation.
import type { CommandCall } from '../../core/commands';
import { canStart } from './activity';
import type { CaptureWindow } from './captureActions';
import { settle } from './claim';
import type { FlowStore, ScreenshotRecord } from './flowState';
import type { FlowModes } from './modes';

const VOICE_WINDOW_SIZE = Object.freeze({ width: 460, height: 64 });
const VOICE_SETTLE_MS = 60;
const OPEN_FAILED = 'Failed to open video for annotation';

interface FirstFrame {
  dataUrl: string;
  width: number;
  height: number;
}

export interface HandOffDeps {
  flow: FlowStore;
  modes: Pick<FlowModes, 'switchToCompactMode' | 'switchToEditorMode' | 'returnToLauncher'>;
  window: Pick<
    CaptureWindow,
    'setDecorations' | 'setResizable' | 'setSize' | 'center' | 'setAlwaysOnTop' | 'show' | 'setFocus'
  >;
  call: CommandCall;
  wait(ms: number): Promise<void>;
  log(scope: string, level: 'info' | 'error', message: string, data?: unknown): void;
  /** A message that outlives the return to the launcher. */
  showFailure(message: string): void;
  /** The address a page loads the recording from. */
  recordingSource(path: string): Promise<string>;
  /** The frames of a recording: for a GIF all of them over its duration, for a video the first. */
  loadFirstFrame(src: string, isGif: boolean, durationMs: number | undefined): Promise<FirstFrame>;
  now(): number;
}

export function createRecorderHandOff(deps: HandOffDeps) {
  const { flow, modes, window: win } = deps;

  const captureVoiceover = async () => {
    if (!canStart(flow.get().activity, 'voice')) return;
    settle(flow, { kind: 'voice' });
    try {
      await win.setDecorations(false);
      await win.setResizable(false);
      await win.setSize(VOICE_WINDOW_SIZE);
      await win.center();
      await win.setAlwaysOnTop(true);
      await deps.wait(VOICE_SETTLE_MS);
      await win.show();
      await win.setFocus();
    } catch (error) {
      console.error('Failed to open voice recorder:', error);
      settle(flow);
    }
  };

  const endVoiceRecording = async () => {
    if (flow.get().activity.kind === 'voice') settle(flow);
    try {
      await modes.returnToLauncher();
    } catch (error) {
      console.error('Failed to return to compact mode after voice recording:', error);
    }
  };

  const openVideoAnnotation = async (path: string, options: { durationMs?: number } = {}) => {
    deps.log('capture.video', 'info', `openVideoAnnotation called with: ${path}`);
    try {
      const src = await deps.recordingSource(path);
      const isGif = path.toLowerCase().endsWith('.gif');
      // The recorder's bar gives way to the editor.
      if (flow.get().activity.kind === 'recording') settle(flow);
      const frame = await deps.loadFirstFrame(src, isGif, options.durationMs);
      const now = deps.now();
      const screenshot: ScreenshotRecord = {
        dataUrl: frame.dataUrl,
        originalDataUrl: frame.dataUrl,
        width: frame.width,
        height: frame.height,
        timestamp: now,
        captureId: `video-${now}`,
      };
      flow.set({
        videoAnnotationFilePath: path,
        videoAnnotationSrc: src,
        videoAnnotationDurationMs: options.durationMs ?? null,
        isVideoAnnotating: true,
        whiteboardCopied: false,
        screenshot,
        watermarkApplied: false,
      });
      await modes.switchToEditorMode();
    } catch (error) {
      deps.log(
        'capture.video',
        'error',
        `Failed to open video for annotation: ${error instanceof Error ? (error.stack ?? error.message) : String(error)}`,
      );
      // The recording itself is saved (its card says where); the launcher this returns to
      // clears the flow's error, so the person hears why the editor never opened from a notice.
      deps.showFailure(OPEN_FAILED);
      flow.set({
        captureError: OPEN_FAILED,
        isVideoAnnotating: false,
        videoAnnotationSrc: null,
        videoAnnotationFilePath: null,
        videoAnnotationDurationMs: null,
      });
      await modes.switchToCompactMode().catch(() => undefined);
    }
  };

  const endRecording = (kind: 'gif' | 'video') => async (filePath?: string, durationMs?: number) => {
    if (filePath) {
      if (kind === 'video') settle(flow, { kind: 'openingRecording' });
      try {
        await openVideoAnnotation(filePath, { durationMs });
      } finally {
        if (flow.get().activity.kind === 'openingRecording') settle(flow);
      }
      return;
    }
    if (flow.get().activity.kind === 'recording') settle(flow);
    await modes.returnToLauncher();
  };

  return {
    captureVoiceover,
    endVoiceRecording,
    endGifRecording: endRecording('gif'),
    endVideoRecording: endRecording('video'),
    openVideoAnnotation,
    closeVideoAnnotation: () =>
      flow.set({
        isVideoAnnotating: false,
        videoAnnotationSrc: null,
        videoAnnotationFilePath: null,
        videoAnnotationDurationMs: null,
      }),
    setVideoAnnotationExportMeta: (timings: ReadonlyMap<string, { start: number; duration: number }>, fps: number) =>
      flow.set({ videoAnnotationTimings: timings, videoAnnotationFps: fps }),
  };
}

export type RecorderHandOff = ReturnType<typeof createRecorderHandOff>;
