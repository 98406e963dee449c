// The capture commands of the back end, typed. Failures reject with the back end's message text.
import { invoke } from '../../shell';

export interface CaptureResult {
  /** PNG as base64 text. */
  data: string;
  width: number;
  height: number;
}

export interface MonitorInfo {
  index: number;
  name: string;
  x: number;
  y: number;
  width: number;
  height: number;
  is_primary: boolean;
  scale_factor: number;
  id: number;
}

export interface OpenWindowInfo {
  hwnd: number;
  title: string;
  process_name: string;
  width: number;
  height: number;
  tab_index?: number | null;
}

export interface ScrollingCaptureProgress {
  step: number;
  total_estimated: number;
  phase: 'calibrating' | 'capturing' | 'stitching';
}

export interface RegionArgs {
  x: number;
  y: number;
  width: number;
  height: number;
}

export const toPngDataUrl = (data: string) => `data:image/png;base64,${data}`;

/** Grabs must not see the main window: it is hidden and given time to leave the screen. */
export const HIDE_BEFORE_CAPTURE_MS = 300;

export const captureCommands = {
  captureFullscreen: () => invoke<CaptureResult>('capture_fullscreen'),
  captureAllMonitors: () => invoke<CaptureResult>('capture_all_monitors'),
  startRegionCapture: () => invoke<CaptureResult>('start_region_capture'),
  captureRegion: (args: RegionArgs & { fast?: boolean }) => invoke<CaptureResult>('capture_region', { ...args }),
  getMonitorsInfo: () => invoke<MonitorInfo[]>('get_monitors_info'),
  pickScreenColor: () => invoke<string | null>('pick_screen_color'),
  getOpenWindows: () => invoke<OpenWindowInfo[]>('get_open_windows'),
  startScrollingCapture: (args: {
    hwnd: number;
    scrollDelayMs?: number;
    maxScrolls?: number;
    tabIndex?: number | null;
  }) =>
    invoke<CaptureResult>('start_scrolling_capture', {
      hwnd: args.hwnd,
      ...(args.scrollDelayMs === undefined ? {} : { scrollDelayMs: args.scrollDelayMs }),
      ...(args.maxScrolls === undefined ? {} : { maxScrolls: args.maxScrolls }),
      tabIndex: args.tabIndex ?? null,
    }),
  cancelScrollingCapture: () => invoke<void>('cancel_scrolling_capture'),
  completeRegionCapture: (args: RegionArgs & { isCircle: boolean; lassoPath?: { x: number; y: number }[] }) =>
    invoke<CaptureResult>('complete_region_capture', { ...args }),
  cancelRegionCapture: () => invoke<void>('cancel_region_capture'),
  pickGifRegion: () => invoke<CaptureResult>('pick_gif_region'),
  pickVideoRegion: () => invoke<CaptureResult>('pick_video_region'),
  completeGifRegion: (args: RegionArgs) => invoke<RegionArgs>('complete_gif_region', { ...args }),
  completeVideoRegion: (args: RegionArgs) => invoke<RegionArgs>('complete_video_region', { ...args }),
};

export type CaptureCommands = typeof captureCommands;
