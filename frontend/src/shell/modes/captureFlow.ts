// The capture flow's actions that the shell events and the launcher call. The captures,
// recorders, screen annotation and video annotator are built in their own feature folders; until
// one is wired in, its action is a stand-in that says so in the log and raises the window event
// CAPTURE_FLOW_SEAM_EVENT, so the route that reached it can still be followed and tested.
import { call } from '../../core/commands';
import { frontendLogger } from '../../core/log';
import type { FlowStore } from './flowState';

export const CAPTURE_FLOW_SEAM_EVENT = 'capture-flow-seam';

/**
 * `claim` is the capture claim a trigger made before it closed the screen annotation; a start
 * path given its own flow's live claim takes it over instead of refusing (see claim.ts).
 */
export interface CaptureFlowActions {
  captureScreen(claim?: unknown): Promise<void>;
  captureEveryMonitor(claim?: unknown): Promise<void>;
  captureRectangle(): Promise<void>;
  captureCircle(): Promise<void>;
  captureLasso(): Promise<void>;
  captureScrolling(claim?: unknown): Promise<void>;
  /** The scrolling-capture screen's result, to the editor. */
  completeScrollCapture(dataUrl: string, width: number, height: number): Promise<void>;
  /** Leaves the scrolling-capture screen for the launcher. */
  endScrollCapture(): void;
  captureGif(): Promise<void>;
  captureVideo(): Promise<void>;
  captureVoiceover(): Promise<void>;
  startScreenAnnotation(options?: { preserveCurrentWindow?: boolean }): Promise<void>;
  stopScreenAnnotation(): Promise<void>;
  openVideoAnnotation(path: string, options?: { durationMs?: number }): Promise<void>;
  /** Data URL to data URL; the input itself when no watermark applies. */
  applyAutoWatermark(dataUrl: string): Promise<string>;
  /** The screen annotation's windows closed on their own (not through `stopScreenAnnotation`). */
  screenAnnotationClosed?(): Promise<void>;
  /** Calls `onColor` with "#rrggbb" when a colour is picked. */
  startEyedropper(onColor: (color: string) => void): Promise<void>;
}

type ActionName = Exclude<keyof CaptureFlowActions, 'applyAutoWatermark' | 'startEyedropper' | 'endScrollCapture'>;

function standIn(name: ActionName) {
  return async (...args: unknown[]) => {
    // CAPTURE FLOW SEAM: replaced by the capture feature's action of the same name.
    frontendLogger.scoped('capture', 'info', `${name} requested; this build has no ${name} yet`);
    if (typeof window !== 'undefined')
      window.dispatchEvent(new CustomEvent(CAPTURE_FLOW_SEAM_EVENT, { detail: { action: name, args } }));
  };
}

/** The colour pick needs nothing of the capture feature but its command, so it is the real one. */
export function createEyedropper(
  flow: FlowStore,
  pick: () => Promise<string | null> = () => call('pick_screen_color'),
) {
  return async (onColor: (color: string) => void): Promise<void> => {
    const { captureRunning, isCapturing, isSelecting, isScrollCapturing } = flow.get();
    if (captureRunning || isCapturing || isSelecting || isScrollCapturing) return;
    try {
      const color = await pick();
      if (typeof color === 'string') onColor(color);
    } catch (error) {
      console.error('Eyedropper failed:', error);
    }
  };
}

export function createStandInCaptureFlow(flow: FlowStore): CaptureFlowActions {
  return {
    captureScreen: standIn('captureScreen'),
    captureEveryMonitor: standIn('captureEveryMonitor'),
    captureRectangle: standIn('captureRectangle'),
    captureCircle: standIn('captureCircle'),
    captureLasso: standIn('captureLasso'),
    captureScrolling: standIn('captureScrolling'),
    completeScrollCapture: standIn('completeScrollCapture'),
    endScrollCapture: () => flow.set({ isScrollCapturing: false, captureRunning: false }),
    captureGif: standIn('captureGif'),
    captureVideo: standIn('captureVideo'),
    captureVoiceover: standIn('captureVoiceover'),
    startScreenAnnotation: standIn('startScreenAnnotation'),
    stopScreenAnnotation: standIn('stopScreenAnnotation'),
    openVideoAnnotation: standIn('openVideoAnnotation'),
    startEyedropper: createEyedropper(flow),
    // WATERMARK SEAM: the watermark feature applies the editor's settings here.
    applyAutoWatermark: async (dataUrl) => dataUrl,
  };
}
