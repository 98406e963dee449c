// The recorders' commands as the main window calls them.
import { invoke } from '../shell';

export interface RecordingRegion {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface RecordingResult {
  file_path: string;
  file_size: number;
  duration_ms: number;
}

export interface GifRecordingResult extends RecordingResult {
  frame_count: number;
  width: number;
  height: number;
}

export interface AudioDevice {
  deviceId: string;
  label: string;
}

export interface RecordingProgress {
  elapsed_ms: number;
  frame_count: number;
  is_paused: boolean;
}

export interface VoiceProgress {
  elapsed_ms: number;
  is_paused: boolean;
}

/** The choice of the video bar's audio select that records no sound. */
export const NO_AUDIO = 'none';

export const startGifRecording = (region: RecordingRegion, fps: number) =>
  invoke<void>('start_gif_recording', { region, fps });
export const pauseGifRecording = () => invoke<void>('pause_gif_recording');
export const resumeGifRecording = () => invoke<void>('resume_gif_recording');
export const cancelGifRecording = () => invoke<void>('cancel_gif_recording');
export const stopGifRecording = () => invoke<GifRecordingResult>('stop_gif_recording');

export async function getAudioDevices(): Promise<AudioDevice[]> {
  try {
    const list = await invoke<{ device_id: string; label: string }[]>('get_audio_devices');
    return list.map((d) => ({ deviceId: d.device_id, label: d.label }));
  } catch (error) {
    console.error('get_audio_devices failed:', error);
    return [];
  }
}

export const startVideoRecording = (region: RecordingRegion, fps: number, quality: number, deviceId: string) =>
  invoke<void>('start_video_recording', {
    region,
    fps,
    quality,
    audioDeviceId: deviceId === NO_AUDIO ? null : deviceId,
  });
export const pauseVideoRecording = () => invoke<void>('pause_video_recording');
export const resumeVideoRecording = () => invoke<void>('resume_video_recording');
export const cancelVideoRecording = () => invoke<void>('cancel_video_recording');
export const stopVideoRecording = () => invoke<RecordingResult>('stop_video_recording');

export const showWebcamBubble = (
  x: number,
  y: number,
  size: number,
  regionX: number,
  regionY: number,
  regionW: number,
  regionH: number,
) => invoke<void>('show_webcam_bubble', { x, y, size, regionX, regionY, regionW, regionH });
export const hideWebcamBubble = () => invoke<void>('hide_webcam_bubble');

export const showRegionBorder = (r: RecordingRegion) =>
  invoke<void>('show_region_border', { x: r.x, y: r.y, width: r.width, height: r.height });
export const hideRegionBorder = () => invoke<void>('hide_region_border');

/** Keeps the auxiliary windows (tool bar, annotation windows) out of the recorded picture. */
export const setControlsHiddenInCapture = (hidden: boolean) =>
  invoke<void>('set_all_controls_visibility_in_capture', { hidden });
export const setWindowDisplayAffinity = (enabled: boolean) => invoke<void>('set_window_display_affinity', { enabled });

export const showAnnotationSidebar = (r: RecordingRegion) =>
  invoke<void>('show_annotation_sidebar', { regionX: r.x, regionY: r.y, regionW: r.width, regionH: r.height });
export const hideAnnotationSidebar = () => invoke<void>('hide_annotation_sidebar');
export const setAnnotationInteractive = (interactive: boolean) =>
  invoke<void>('set_annotation_interactive', { interactive });
export const cleanupAnnotations = () => invoke<void>('cleanup_annotations');

export interface MediaNotification {
  filePath: string;
  fileSize: number;
  durationMs: number;
  mediaKind?: 'gif' | 'audio';
  frameCount?: number;
  autoSaved?: boolean;
}
export const showMediaNotification = (n: MediaNotification) => invoke<void>('show_media_notification_window', { ...n });

/** The voice recorder's commands, invoked by name as its bar does. */
export const invokeVoice = (name: string, args?: Record<string, unknown>) => invoke<unknown>(name, args);
