// The capture flow's actions that the shell events and the launcher call.
import { call } from '../../core/commands';
import { canStart } from './activity';
import type { FlowStore } from './flowState';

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

/** The colour pick needs nothing of the capture feature but its command, so it is the real one. */
export function createEyedropper(
  flow: FlowStore,
  pick: () => Promise<string | null> = () => call('pick_screen_color'),
) {
  return async (onColor: (color: string) => void): Promise<void> => {
    if (!canStart(flow.get().activity, 'eyedropper')) return;
    try {
      const color = await pick();
      if (typeof color === 'string') onColor(color);
    } catch (error) {
      console.error('Eyedropper failed:', error);
    }
  };
}
