// The capture flow's state in a small synchronous store: the event handlers and mode switches
// read it without waiting for a render, which lags behind (a second trigger must see at once that
// a capture is being set up).
import type { AppMode } from './viewState';

export type SelectionMode = 'rectangle' | 'circle' | 'lasso';

export interface CaptureImage {
  data: string;
  width: number;
  height: number;
}

export interface ScreenshotRecord {
  dataUrl: string;
  originalDataUrl: string;
  width: number;
  height: number;
  timestamp: number;
  captureId: string;
  isScrollCapture?: boolean;
}

export interface Region {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface FlowState {
  appMode: AppMode;
  isTransitioning: boolean;
  screenshot: ScreenshotRecord | null;
  parkedScreenshot: ScreenshotRecord | null;
  canSwitchBackToEditor: boolean;
  /** True once the current capture has been put on the whiteboard. */
  whiteboardCopied: boolean;
  captureError: string | null;
  watermarkApplied: boolean;
  /** Set the moment a capture starts, cleared when it ends; guards the trigger events. */
  captureRunning: boolean;
  isCapturing: boolean;
  isPreCapture: boolean;
  isSelecting: boolean;
  isQuickCapture: boolean;
  selectionMode: SelectionMode;
  /** `seq` tells one selection from the next, so a new one never reuses the screen of the last. */
  selectionData: (CaptureImage & { mode: SelectionMode; seq?: number }) | null;
  isScrollCapturing: boolean;
  isGifRecording: boolean;
  gifRegion: Region | null;
  isVideoRecording: boolean;
  videoRegion: Region | null;
  videoSettings: unknown;
  isVoiceRecording: boolean;
  isLoadingVideoAnnotation: boolean;
  isScreenAnnotationOpen: boolean;
  /** The editor shows a recording for annotation. */
  isVideoAnnotating: boolean;
  videoAnnotationSrc: string | null;
  videoAnnotationFilePath: string | null;
  videoAnnotationDurationMs: number | null;
  /** Per-item timings and frame rate the annotation timeline publishes for the annotated export. */
  videoAnnotationTimings: ReadonlyMap<string, { start: number; duration: number }>;
  videoAnnotationFps: number;
}

export const INITIAL_FLOW_STATE: FlowState = Object.freeze({
  appMode: 'compact' as const,
  isTransitioning: false,
  screenshot: null,
  parkedScreenshot: null,
  canSwitchBackToEditor: false,
  whiteboardCopied: false,
  captureError: null,
  watermarkApplied: false,
  captureRunning: false,
  isCapturing: false,
  isPreCapture: false,
  isSelecting: false,
  isQuickCapture: false,
  selectionMode: 'rectangle' as const,
  selectionData: null,
  isScrollCapturing: false,
  isGifRecording: false,
  gifRegion: null,
  isVideoRecording: false,
  videoRegion: null,
  videoSettings: null,
  isVoiceRecording: false,
  isLoadingVideoAnnotation: false,
  isScreenAnnotationOpen: false,
  isVideoAnnotating: false,
  videoAnnotationSrc: null,
  videoAnnotationFilePath: null,
  videoAnnotationDurationMs: null,
  videoAnnotationTimings: new Map(),
  videoAnnotationFps: 30,
});

export interface FlowStore {
  get(): FlowState;
  set(patch: Partial<FlowState>): void;
  subscribe(listener: () => void): () => void;
}

export function createFlowStore(initial: Partial<FlowState> = {}): FlowStore {
  let state: FlowState = { ...INITIAL_FLOW_STATE, ...initial };
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch) {
      state = { ...state, ...patch };
      listeners.forEach((l) => l());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
