// The capture flow's state in a small synchronous store: the event handlers and mode switches
// read it without waiting for a render, which lags behind (a second trigger must see at once that
// a capture is being set up). What the flow is doing is one `activity`; the flags of
// `ActivityFlags` are derived from it on every write and cannot be written themselves.
import { activityFlags, IDLE, type Activity, type ActivityFlags } from './activity';

export type { CaptureImage, Region, SelectionMode } from './activity';

export type AppMode = 'compact' | 'editor' | 'whiteboard';

export interface ScreenshotRecord {
  dataUrl: string;
  originalDataUrl: string;
  width: number;
  height: number;
  timestamp: number;
  captureId: string;
  isScrollCapture?: boolean;
}

/** The written part of the state. */
export interface FlowFields {
  appMode: AppMode;
  isTransitioning: boolean;
  screenshot: ScreenshotRecord | null;
  parkedScreenshot: ScreenshotRecord | null;
  canSwitchBackToEditor: boolean;
  /** True once the current capture has been put on the whiteboard. */
  whiteboardCopied: boolean;
  captureError: string | null;
  watermarkApplied: boolean;
  activity: Activity;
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

export type FlowState = FlowFields & ActivityFlags;

const INITIAL_FIELDS: FlowFields = {
  appMode: 'compact',
  isTransitioning: false,
  screenshot: null,
  parkedScreenshot: null,
  canSwitchBackToEditor: false,
  whiteboardCopied: false,
  captureError: null,
  watermarkApplied: false,
  activity: IDLE,
  isScreenAnnotationOpen: false,
  isVideoAnnotating: false,
  videoAnnotationSrc: null,
  videoAnnotationFilePath: null,
  videoAnnotationDurationMs: null,
  videoAnnotationTimings: new Map(),
  videoAnnotationFps: 30,
};

const derive = (fields: FlowFields): FlowState => ({ ...fields, ...activityFlags(fields.activity) });

export const INITIAL_FLOW_STATE: FlowState = Object.freeze(derive(INITIAL_FIELDS));

export interface FlowStore {
  get(): FlowState;
  set(patch: Partial<FlowFields>): void;
  subscribe(listener: () => void): () => void;
}

export function createFlowStore(initial: Partial<FlowFields> = {}): FlowStore {
  let fields: FlowFields = { ...INITIAL_FIELDS, ...initial };
  let state = derive(fields);
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(patch) {
      fields = { ...fields, ...patch };
      state = derive(fields);
      listeners.forEach((l) => l());
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}
