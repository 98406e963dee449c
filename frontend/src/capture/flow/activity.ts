// What the main window's capture flow is doing, as one value. Every start path asks `canStart`
// before it takes the flow, and the flags the views and the log lines read are derived from it,
// so no combination of them can contradict another: a GIF and a video recording at once, or a
// selection screen without its image, cannot be written down.

export type SelectionMode = 'rectangle' | 'circle' | 'lasso';
export type Recorder = 'gif' | 'video';

export interface CaptureImage {
  data: string;
  width: number;
  height: number;
}

export interface Region {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** `seq` tells one selection from the next, so a new one never reuses the screen of the last. */
type SelectionData = CaptureImage & { mode: SelectionMode; seq?: number };

/**
 * `quick`: the selection uses the quick-capture screen. `veil`: started from a button, the editor
 * frame shows its veil until the back end has put the selection screen up.
 */
interface RegionStart {
  mode: SelectionMode;
  quick: boolean;
  veil: boolean;
}

export type Activity =
  | { kind: 'idle' }
  /** A trigger holds the flow while it closes the screen annotation, before its capture starts. */
  | { kind: 'claimed' }
  /** A full-screen or all-monitor grab. */
  | { kind: 'grabbing' }
  /** A region selection asked of the back end; its screen is not up yet. */
  | ({ kind: 'preCapture' } & RegionStart)
  | ({ kind: 'selecting'; selection: SelectionData } & RegionStart)
  /** The region is taken: its frozen screen stays until the editor has painted the capture. */
  | { kind: 'finishing'; quick: boolean; selection: SelectionData }
  | { kind: 'scrolling' }
  /** A recorder's region is being picked on the frozen screen. */
  | { kind: 'picking'; recorder: Recorder }
  | { kind: 'recording'; recorder: 'gif'; region: Region }
  | { kind: 'recording'; recorder: 'video'; region: Region; settings: unknown }
  | { kind: 'voice' }
  /** A finished recording is being opened in the editor. */
  | { kind: 'openingRecording' };

export const IDLE: Activity = Object.freeze({ kind: 'idle' });

/** What a person or a trigger asks the flow to start. */
export type CaptureRequest =
  /** Full screen or all monitors from a button. */
  | 'screen'
  /** A region shape from a button (the editor's or launcher's menu). */
  | 'region'
  /** A capture from a hotkey, tray, jump list or second launch (region, quick, screen, scrolling). */
  | 'trigger'
  | 'scrolling'
  | 'gif'
  | 'video'
  | 'voice'
  /** The launcher's colour pick. */
  | 'eyedropper'
  | 'screenAnnotation';

/**
 * Whether `request` may start now. Everything starts from idle. While a finished region's frozen
 * screen waits for the editor, the next capture may already be asked for, except by the paths
 * that would need that screen (a region button, a GIF pick, the colour pick); nothing else starts
 * while a capture, a pick or a recording holds the screen.
 */
export function canStart(activity: Activity, request: CaptureRequest): boolean {
  if (activity.kind === 'idle') return true;
  if (activity.kind === 'finishing') return !NEED_THE_SCREEN.has(request);
  return false;
}

const NEED_THE_SCREEN: ReadonlySet<CaptureRequest> = new Set(['region', 'gif', 'eyedropper', 'scrolling']);

/** The flow's flags as the views, the guards' log lines and the screen annotation read them. */
export interface ActivityFlags {
  /** A capture holds the flow: the trigger events are refused. */
  captureRunning: boolean;
  isCapturing: boolean;
  isPreCapture: boolean;
  isSelecting: boolean;
  isQuickCapture: boolean;
  selectionMode: SelectionMode;
  selectionData: SelectionData | null;
  isScrollCapturing: boolean;
  isGifRecording: boolean;
  gifRegion: Region | null;
  isVideoRecording: boolean;
  videoRegion: Region | null;
  videoSettings: unknown;
  isVoiceRecording: boolean;
  isLoadingVideoAnnotation: boolean;
}

export function activityFlags(a: Activity): ActivityFlags {
  const region = a.kind === 'preCapture' || a.kind === 'selecting';
  const selection = a.kind === 'selecting' || a.kind === 'finishing' ? a.selection : null;
  return {
    captureRunning: ['claimed', 'grabbing', 'preCapture', 'selecting', 'scrolling', 'picking'].includes(a.kind),
    isCapturing: a.kind === 'grabbing' || region,
    isPreCapture: region && a.veil,
    isSelecting: selection !== null,
    isQuickCapture: (region || a.kind === 'finishing') && a.quick,
    selectionMode: region ? a.mode : (selection?.mode ?? 'rectangle'),
    selectionData: selection,
    isScrollCapturing: a.kind === 'scrolling',
    isGifRecording: a.kind === 'recording' && a.recorder === 'gif',
    gifRegion: a.kind === 'recording' && a.recorder === 'gif' ? a.region : null,
    isVideoRecording: a.kind === 'recording' && a.recorder === 'video',
    videoRegion: a.kind === 'recording' && a.recorder === 'video' ? a.region : null,
    videoSettings: a.kind === 'recording' && a.recorder === 'video' ? a.settings : null,
    isVoiceRecording: a.kind === 'voice',
    isLoadingVideoAnnotation: a.kind === 'openingRecording',
  };
}
