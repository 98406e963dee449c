// Everything the tool bars ask of the back end and the shell, as one object: the app passes the
// real wrappers, tests a recorder of calls.
import { fs } from '../core/plugins';
import { desktopDir } from '../core/plugins/path';
import * as c from './commands';
import type { RecordingRegion } from './commands';

export interface RecorderPort {
  startGifRecording(region: RecordingRegion, fps: number): Promise<void>;
  pauseGifRecording(): Promise<void>;
  resumeGifRecording(): Promise<void>;
  cancelGifRecording(): Promise<void>;
  stopGifRecording(): Promise<c.GifRecordingResult>;
  getAudioDevices(): Promise<c.AudioDevice[]>;
  startVideoRecording(region: RecordingRegion, fps: number, quality: number, deviceId: string): Promise<void>;
  pauseVideoRecording(): Promise<void>;
  resumeVideoRecording(): Promise<void>;
  cancelVideoRecording(): Promise<void>;
  stopVideoRecording(): Promise<c.RecordingResult>;
  startVoiceRecording(deviceId: string): Promise<void>;
  pauseVoiceRecording(): Promise<void>;
  resumeVoiceRecording(): Promise<void>;
  cancelVoiceRecording(): Promise<void>;
  stopVoiceRecording(): Promise<c.RecordingResult>;
  showWebcamBubble(x: number, y: number, size: number, rx: number, ry: number, rw: number, rh: number): Promise<void>;
  hideWebcamBubble(): Promise<void>;
  showRegionBorder(region: RecordingRegion): Promise<void>;
  hideRegionBorder(): Promise<void>;
  setControlsHiddenInCapture(hidden: boolean): Promise<void>;
  setWindowDisplayAffinity(enabled: boolean): Promise<void>;
  showAnnotationSidebar(region: RecordingRegion): Promise<void>;
  hideAnnotationSidebar(): Promise<void>;
  setAnnotationInteractive(interactive: boolean): Promise<void>;
  cleanupAnnotations(): Promise<void>;
  showMediaNotification(n: c.MediaNotification): Promise<void>;
  desktopDir(): Promise<string>;
  copyFile(from: string, to: string): Promise<void>;
  now(): number;
  log(level: 'info' | 'error', message: string): void;
}

export function shellRecorderPort(log: RecorderPort['log']): RecorderPort {
  return {
    startGifRecording: c.startGifRecording,
    pauseGifRecording: c.pauseGifRecording,
    resumeGifRecording: c.resumeGifRecording,
    cancelGifRecording: c.cancelGifRecording,
    stopGifRecording: c.stopGifRecording,
    getAudioDevices: c.getAudioDevices,
    startVideoRecording: c.startVideoRecording,
    pauseVideoRecording: c.pauseVideoRecording,
    resumeVideoRecording: c.resumeVideoRecording,
    cancelVideoRecording: c.cancelVideoRecording,
    stopVideoRecording: c.stopVideoRecording,
    startVoiceRecording: c.startVoiceRecording,
    pauseVoiceRecording: c.pauseVoiceRecording,
    resumeVoiceRecording: c.resumeVoiceRecording,
    cancelVoiceRecording: c.cancelVoiceRecording,
    stopVoiceRecording: c.stopVoiceRecording,
    showWebcamBubble: c.showWebcamBubble,
    hideWebcamBubble: c.hideWebcamBubble,
    showRegionBorder: c.showRegionBorder,
    hideRegionBorder: c.hideRegionBorder,
    setControlsHiddenInCapture: c.setControlsHiddenInCapture,
    setWindowDisplayAffinity: c.setWindowDisplayAffinity,
    showAnnotationSidebar: (r) => c.showAnnotationSidebar(r),
    hideAnnotationSidebar: () => c.hideAnnotationSidebar(),
    setAnnotationInteractive: (on) => c.setAnnotationInteractive(on),
    cleanupAnnotations: () => c.cleanupAnnotations(),
    showMediaNotification: c.showMediaNotification,
    desktopDir,
    copyFile: fs.copyFile,
    now: () => Date.now(),
    log,
  };
}
