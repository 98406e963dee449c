// What the recorder tool bars do between their buttons and the back end: the start sequences
// (each step undone, last first, when a later one fails), stop, cancel and the recorder's error.
import type { AudioDevice, RecordingRegion } from './commands';
import { friendlyVideoError } from './format';
import type { RecorderPort } from './port';
import { runSteps, type Step } from './steps';

/** The bars' own size; the window around them is a little larger. */
export const RECORDER_BAR_SIZE = Object.freeze({ width: 900, height: 60 });
const WEBCAM_SIZE = 140;
const WEBCAM_INSET = 16;
/** The smallest region the bubble is offered for. */
const WEBCAM_MIN_REGION = 300;
export const GIF_MIN_REGION = 10;
export const VIDEO_MIN_REGION = 64;

export const ASPECT_RATIOS = [
  { value: 'custom', label: 'Custom' },
  ...['16:9', '9:16', '4:5', '21:9', '4:3'].map((r) => ({ value: r, label: r })),
] as const;
export const GIF_FPS = [5, 10, 15, 20, 30].map((fps) => ({ value: fps, label: `${fps} FPS` }));
export const VIDEO_FPS = [24, 30, 60].map((fps) => ({ value: fps, label: `${fps} FPS` }));
export const VIDEO_QUALITY = [
  { value: 18, label: 'High' },
  { value: 23, label: 'Medium' },
  { value: 28, label: 'Low' },
];

export type OnFinished = (filePath?: string, durationMs?: number) => void;

export const regionChosen = (region: RecordingRegion | null, min: number): region is RecordingRegion =>
  region !== null && region.width >= min && region.height >= min;

export const webcamOffered = (region: RecordingRegion | null) => regionChosen(region, WEBCAM_MIN_REGION);

/** The bubble's corner: 16 px in from the region's left edge and above its bottom edge. */
function webcamPlacement(region: RecordingRegion) {
  return { x: region.x + WEBCAM_INSET, y: region.y + region.height - WEBCAM_SIZE - WEBCAM_INSET };
}

/** Turns the bubble on or off; the new state, or the old one when the region is too small. */
export async function toggleWebcam(port: RecorderPort, region: RecordingRegion | null, on: boolean): Promise<boolean> {
  if (!webcamOffered(region)) return on;
  if (on) {
    await port.hideWebcamBubble();
    return false;
  }
  const { x, y } = webcamPlacement(region);
  await port.showWebcamBubble(x, y, WEBCAM_SIZE, region.x, region.y, region.width, region.height);
  return true;
}

/** The "Annotation tools" button; the new state. */
export async function toggleAnnotations(
  port: RecorderPort,
  region: RecordingRegion,
  on: boolean,
  recording: boolean,
): Promise<boolean> {
  if (on) {
    await port.hideAnnotationSidebar();
    await port.setAnnotationInteractive(false);
    return false;
  }
  await port.showAnnotationSidebar(region);
  // The annotation windows that just opened stay out of the recording too.
  if (recording) await port.setControlsHiddenInCapture(true);
  return true;
}

const logUndo = (port: RecorderPort) => (name: string, error: unknown) =>
  port.log('error', `Undoing "${name}" after a failed start failed: ${String(error)}`);

const exclusionStep = (port: RecorderPort): Step => ({
  name: 'capture exclusion',
  run: () => port.setControlsHiddenInCapture(true),
  undo: () => port.setControlsHiddenInCapture(false),
});
const borderStep = (port: RecorderPort, region: RecordingRegion): Step => ({
  name: 'recording border',
  run: () => port.showRegionBorder(region),
  undo: () => port.hideRegionBorder(),
});
const sidebarStep = (port: RecorderPort, region: RecordingRegion): Step => ({
  name: 'annotation sidebar',
  run: () => port.showAnnotationSidebar(region),
  undo: () => port.cleanupAnnotations(),
});

/** Record in the GIF bar; throws the failure's message after undoing what was done. */
export async function startGif(port: RecorderPort, region: RecordingRegion, fps: number): Promise<void> {
  await runSteps(
    [
      exclusionStep(port),
      { name: 'GIF recorder', run: () => port.startGifRecording(region, fps), undo: () => port.cancelGifRecording() },
      borderStep(port, region),
      sidebarStep(port, region),
    ],
    logUndo(port),
  );
}

export interface VideoSettings {
  fps: number;
  quality: number;
  audioDeviceId: string;
  annotationsOpen: boolean;
}

export async function startVideo(port: RecorderPort, region: RecordingRegion, s: VideoSettings): Promise<void> {
  port.log('info', `Starting video recording at ${region.width}x${region.height}...`);
  try {
    await runSteps(
      [
        {
          name: 'video recorder',
          run: async () => {
            await port.startVideoRecording(region, s.fps, s.quality, s.audioDeviceId);
            port.log('info', 'Video recording started');
          },
          undo: () => port.cancelVideoRecording(),
        },
        exclusionStep(port),
        borderStep(port, region),
        ...(s.annotationsOpen
          ? [
              sidebarStep(port, region),
              { name: 'annotation exclusion', run: () => port.setControlsHiddenInCapture(true) },
            ]
          : []),
      ],
      logUndo(port),
    );
  } catch (error) {
    const message = errorText(error);
    port.log('error', `Failed to start video recording: ${message}`);
    throw new Error(friendlyVideoError(message), { cause: error });
  }
}

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Everything a recording put up, taken down; each failure is ignored. */
async function takeDown(steps: (() => Promise<unknown>)[]) {
  for (const step of steps) await step().catch(() => undefined);
}

/** A once-only guard for Stop: a second press while the first runs does nothing. */
export function createStopGuard() {
  let busy = false;
  return {
    async run(stop: () => Promise<void>): Promise<void> {
      if (busy) return;
      busy = true;
      try {
        await stop();
      } catch (error) {
        busy = false;
        throw error;
      }
    },
    clear() {
      busy = false;
    },
  };
}

export async function stopGif(port: RecorderPort, onFinished: OnFinished): Promise<void> {
  await takeDown([() => port.cleanupAnnotations()]);
  await port.setControlsHiddenInCapture(false).catch(() => undefined);
  await port.hideRegionBorder().catch(() => undefined);
  const r = await port.stopGifRecording();
  await port
    .showMediaNotification({
      filePath: r.file_path,
      fileSize: r.file_size,
      durationMs: r.duration_ms,
      mediaKind: 'gif',
      frameCount: r.frame_count,
    })
    .catch((error: unknown) => console.error('Could not open media notification:', error));
  await port.hideWebcamBubble().catch(() => undefined);
  onFinished(r.file_path, r.duration_ms);
}

export async function stopVideo(port: RecorderPort, onFinished: OnFinished): Promise<void> {
  // Asked in this order, but the stop does not wait for the windows to come down: they lie
  // outside the recorded region, and completing the file takes longer than all of them.
  const windowsDown = Promise.all([
    port.cleanupAnnotations().catch(() => undefined),
    port.setControlsHiddenInCapture(false).catch(() => undefined),
    port.hideRegionBorder().catch(() => undefined),
  ]);
  port.log('info', 'Stopping video recording...');
  let r;
  try {
    r = await port.stopVideoRecording();
  } catch (error) {
    throw new Error(friendlyVideoError(errorText(error)), { cause: error });
  } finally {
    await windowsDown;
  }
  await port
    .showMediaNotification({ filePath: r.file_path, fileSize: r.file_size, durationMs: r.duration_ms })
    .catch((error: unknown) => port.log('error', `Could not open media notification window: ${errorText(error)}`));
  await port.hideWebcamBubble().catch(() => undefined);
  onFinished(r.file_path, r.duration_ms);
}

/** Cancel while recording, or Close of a bar that never recorded: leaves nothing behind. */
export async function cancelRecording(
  port: RecorderPort,
  cancel: (() => Promise<void>) | null,
  onFinished: OnFinished,
): Promise<void> {
  await takeDown([
    ...(cancel ? [cancel] : []),
    () => port.cleanupAnnotations(),
    () => port.hideWebcamBubble(),
    () => port.hideRegionBorder(),
    () => port.setControlsHiddenInCapture(false),
  ]);
  onFinished();
}

/**
 * The recorder reported a failure mid-recording: its session is cancelled (which removes the
 * unfinished file and frees the recorder for the next start) and the windows come down; the text
 * for the user is returned.
 */
export async function onVideoRecorderError(port: RecorderPort, payload: unknown): Promise<string> {
  const text = typeof payload === 'string' ? payload : JSON.stringify(payload);
  port.log('error', `Native recording error: ${text}`);
  await takeDown([
    () => port.cancelVideoRecording(),
    () => port.cleanupAnnotations(),
    () => port.hideWebcamBubble(),
    () => port.hideRegionBorder(),
    () => port.setControlsHiddenInCapture(false),
  ]);
  return friendlyVideoError(text);
}

export const DEFAULT_MICROPHONE = 'default';

export function voiceDeviceChoices(devices: AudioDevice[], loading: boolean) {
  if (loading) return [{ value: DEFAULT_MICROPHONE, label: 'Loading...' }];
  if (devices.length === 0) return [{ value: DEFAULT_MICROPHONE, label: 'Default Microphone' }];
  return devices.map((d) => ({ value: d.deviceId, label: d.label }));
}

export async function startVoice(port: RecorderPort, deviceId: string): Promise<void> {
  try {
    await port.startVoiceRecording(deviceId);
    port.log('info', 'Voice recording started');
  } catch (error) {
    const message = errorText(error);
    port.log('error', `Failed to start voice recording: ${message}`);
    throw new Error(`Could not start recording: ${message}`, { cause: error });
  }
}

export async function stopVoice(port: RecorderPort, onFinished: OnFinished): Promise<void> {
  const r = await port.stopVoiceRecording();
  let autoSaved = false;
  try {
    const target = `${await port.desktopDir()}/voiceover_${port.now()}.wav`;
    await port.copyFile(r.file_path, target);
    port.log('info', `Voice recording auto-saved to desktop: ${target}`);
    autoSaved = true;
  } catch (error) {
    port.log('error', `Failed to auto-save voice recording to desktop: ${errorText(error)}`);
  }
  await port
    .showMediaNotification({
      filePath: r.file_path,
      fileSize: r.file_size,
      durationMs: r.duration_ms,
      mediaKind: 'audio',
      autoSaved,
    })
    .catch((error: unknown) => port.log('error', `Could not open voice notification: ${errorText(error)}`));
  onFinished(r.file_path, r.duration_ms);
}
