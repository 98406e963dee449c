// The recorders' commands as the main window calls them.
import { call, type GifRecordingResult, type RecordingRegion, type RecordingResult } from '../core/commands';

export type { GifRecordingResult, RecordingRegion, RecordingResult };

export interface AudioDevice {
  deviceId: string;
  label: string;
}

/** The choice of the video bar's audio select that records no sound. */
export const NO_AUDIO = 'none';

export const startGifRecording = (region: RecordingRegion, fps: number) => call('start_gif_recording', { region, fps });
export const pauseGifRecording = () => call('pause_gif_recording');
export const resumeGifRecording = () => call('resume_gif_recording');
export const cancelGifRecording = () => call('cancel_gif_recording');
export const stopGifRecording = () => call('stop_gif_recording');

export async function getAudioDevices(): Promise<AudioDevice[]> {
  try {
    const list = await call('get_audio_devices');
    return list.map((d) => ({ deviceId: d.device_id, label: d.label }));
  } catch (error) {
    console.error('get_audio_devices failed:', error);
    return [];
  }
}

export const startVideoRecording = (region: RecordingRegion, fps: number, quality: number, deviceId: string) =>
  call('start_video_recording', { region, fps, quality, audioDeviceId: deviceId === NO_AUDIO ? null : deviceId });
export const pauseVideoRecording = () => call('pause_video_recording');
export const resumeVideoRecording = () => call('resume_video_recording');
export const cancelVideoRecording = () => call('cancel_video_recording');
export const stopVideoRecording = () => call('stop_video_recording');

export const startVoiceRecording = (audioDeviceId: string) => call('start_voice_recording', { audioDeviceId });
export const pauseVoiceRecording = () => call('pause_voice_recording');
export const resumeVoiceRecording = () => call('resume_voice_recording');
export const cancelVoiceRecording = () => call('cancel_voice_recording');
export const stopVoiceRecording = () => call('stop_voice_recording');

export const showWebcamBubble = (
  x: number,
  y: number,
  size: number,
  regionX: number,
  regionY: number,
  regionW: number,
  regionH: number,
) => call('show_webcam_bubble', { x, y, size, regionX, regionY, regionW, regionH });
export const hideWebcamBubble = () => call('hide_webcam_bubble');

export const showRegionBorder = (r: RecordingRegion) =>
  call('show_region_border', { x: r.x, y: r.y, width: r.width, height: r.height });
export const hideRegionBorder = () => call('hide_region_border');

/** Keeps the auxiliary windows (tool bar, annotation windows) out of the recorded picture. */
export const setControlsHiddenInCapture = (hidden: boolean) =>
  call('set_all_controls_visibility_in_capture', { hidden });
export const setWindowDisplayAffinity = (enabled: boolean) => call('set_window_display_affinity', { enabled });

export const showAnnotationSidebar = (r: RecordingRegion) =>
  call('show_annotation_sidebar', { regionX: r.x, regionY: r.y, regionW: r.width, regionH: r.height });
export const hideAnnotationSidebar = () => call('hide_annotation_sidebar');
export const setAnnotationInteractive = (interactive: boolean) => call('set_annotation_interactive', { interactive });
export const cleanupAnnotations = () => call('cleanup_annotations');

export interface MediaNotification {
  filePath: string;
  fileSize: number;
  durationMs: number;
  mediaKind?: 'gif' | 'audio';
  frameCount?: number;
  autoSaved?: boolean;
}
export const showMediaNotification = (n: MediaNotification) => call('show_media_notification_window', { ...n });
