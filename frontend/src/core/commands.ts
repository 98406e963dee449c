// Every command the back end answers, each with what it takes and what it answers, in one table.
// A page reaches the back end only through `call`, so a misspelt name or a wrong argument is a
// type error here rather than a "not found" at run time. A test on the back end's side reads the
// keys of `CommandSignatures` and holds them equal to the names the back end registers: a
// command is added here and there in the same change.
import { shellTransport, type InvokeArgs, type InvokeOptions } from './transport';

/** A PNG image as base64 text and its size in pixels. */
export interface CaptureResult {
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

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** A rectangle of the screen as the region pickers answer it. */
export type RegionRect = Rect;
/** The `region` argument of the GIF and video recorders. */
export type RecordingRegion = Rect;

export interface Point {
  x: number;
  y: number;
}

export interface OpenWindowInfo {
  hwnd: number;
  title: string;
  process_name: string;
  width: number;
  height: number;
  tab_index: number | null;
}

export interface AudioDeviceInfo {
  device_id: string;
  label: string;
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

export interface AudioConfig {
  sampleRate: number;
  channels: number;
}

export interface PendingNotification {
  file_path: string;
  file_size: number;
  duration_ms: number;
  media_kind: string;
  frame_count: number | null;
  auto_saved: boolean;
}

export interface OcrRegion {
  id: string;
  text: string;
  confidence: number;
  rect: Rect;
  points: Point[];
}

export interface OcrResponse {
  imageWidth: number;
  imageHeight: number;
  regions: OcrRegion[];
}

export interface RegionArgs {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface DialogFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
  multiple?: boolean;
  directory?: boolean;
}

export interface SaveDialogOptions {
  title?: string;
  defaultPath?: string;
  filters?: DialogFilter[];
}

export interface MessageDialogOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
  okLabel?: string;
  cancelLabel?: string;
}

export interface ClipboardImage {
  width: number;
  height: number;
  /** PNG as base64 text. */
  png: string;
}

export interface DirEntry {
  name: string;
  isDirectory: boolean;
  isFile: boolean;
  isSymlink: boolean;
}

export interface LogicalSize {
  width: number;
  height: number;
}

/** Window operations act on the calling window unless `label` names another. */
interface WindowTarget {
  label?: string;
}

type Bytes = Uint8Array | ArrayBuffer;

/** Raw-body commands carry their other values in headers. */
interface WithHeaders<H extends Record<string, string>> {
  headers: H;
}

/** One row per command: its name, its arguments (if any) and its answer. */
export interface CommandSignatures {
  // general
  greet(args: { name: string }): string;
  trigger_annotation_region_capture(): void;
  show_in_folder(args: { path: string }): void;
  print_webview(): void;
  set_autostart(args: { enable: boolean }): void;
  is_autostart_enabled(): boolean;
  /** The size the window was asked to take, or null when the window manager was left to choose. */
  maximize_to_work_area(): LogicalSize | null;
  reset_window_state(): void;
  frontend_log_info(args: { message: string }): void;
  frontend_log_warn(args: { message: string }): void;
  frontend_log_debug(args: { message: string }): void;
  frontend_log_error(args: { message: string }): void;
  dispatch_pending_taskbar_action(): void;
  set_window_display_affinity(args: { enabled: boolean }): void;
  set_all_controls_visibility_in_capture(args: { hidden: boolean }): void;
  // capture
  capture_monitor(args: { monitorIndex: number }): CaptureResult;
  capture_region(args: RegionArgs & { fast?: boolean | null }): CaptureResult;
  capture_fullscreen(): CaptureResult;
  capture_all_monitors(): CaptureResult;
  get_monitors_info(): MonitorInfo[];
  start_region_capture(): CaptureResult;
  complete_region_capture(args: RegionArgs & { isCircle?: boolean | null; lassoPath?: Point[] | null }): CaptureResult;
  cancel_region_capture(): void;
  reset_capture_state(): void;
  pick_gif_region(): CaptureResult;
  complete_gif_region(args: RegionArgs): RegionRect;
  pick_video_region(): CaptureResult;
  complete_video_region(args: RegionArgs): RegionRect;
  get_open_windows(): OpenWindowInfo[];
  start_scrolling_capture(args: {
    hwnd: number;
    scrollDelayMs?: number | null;
    maxScrolls?: number | null;
    tabIndex?: number | null;
  }): CaptureResult;
  cancel_scrolling_capture(): void;
  pick_screen_color(): string | null;
  // recording
  start_annotated_encode(args: {
    outputPath: string;
    width: number;
    height: number;
    fps: number;
    audio?: AudioConfig | null;
    /** The back end then reads this recording itself, and frames carry only the annotations. */
    sourcePath?: string;
  }): { width: number; height: number; durationSec?: number; frameTimes?: number[] };
  push_annotated_frame(
    rgba: Bytes,
    options: WithHeaders<
      | { 'x-ts-ms': string }
      | { 'x-ts-ms': string; 'x-frames': string; 'x-step-ms': string; 'x-layer': 'keep' | 'tiles' }
    >,
  ): void;
  push_annotated_audio(args: { pcmBase64: string; timestampMs: number }): void;
  finish_annotated_encode(): void;
  cancel_annotated_encode(): void;
  start_voice_recording(args?: { audioDeviceId?: string | null }): void;
  stop_voice_recording(): RecordingResult;
  pause_voice_recording(): void;
  resume_voice_recording(): void;
  cancel_voice_recording(): void;
  start_video_recording(args: {
    region: RecordingRegion;
    fps: number;
    quality: number;
    audioDeviceId?: string | null;
  }): void;
  stop_video_recording(): RecordingResult;
  pause_video_recording(): void;
  resume_video_recording(): void;
  cancel_video_recording(): void;
  get_audio_devices(): AudioDeviceInfo[];
  start_gif_recording(args: { region: RecordingRegion; fps: number }): void;
  stop_gif_recording(): GifRecordingResult;
  pause_gif_recording(): void;
  resume_gif_recording(): void;
  cancel_gif_recording(): void;
  save_recorded_file(args: { srcPath: string; dstPath: string }): void;
  show_region_border(args: RegionArgs): void;
  hide_region_border(): void;
  show_webcam_bubble(args: {
    x: number;
    y: number;
    size: number;
    regionX: number;
    regionY: number;
    regionW: number;
    regionH: number;
  }): void;
  hide_webcam_bubble(): void;
  move_webcam(args: { x: number; y: number; rx: number; ry: number; rw: number; rh: number; size: number }): void;
  get_webcam_pos(): Point;
  show_media_notification_window(args: {
    filePath: string;
    fileSize: number;
    durationMs: number;
    mediaKind?: string | null;
    frameCount?: number | null;
    autoSaved?: boolean | null;
  }): void;
  get_pending_media_notification(): PendingNotification | null;
  show_annotation_overlay(args: RegionArgs): void;
  hide_annotation_overlay(): void;
  /** A window function of the overlay page by name (a fixed table) with its arguments as data. */
  eval_annotation_overlay(args: { name: string; args: unknown[] }): void;
  /** A window function of the tool bar page by name (a fixed table) with its arguments as data. */
  eval_annotation_sidebar(args: { name: string; args: unknown[] }): void;
  show_annotation_sidebar(args: { regionX: number; regionY: number; regionW: number; regionH: number }): void;
  hide_annotation_sidebar(): void;
  set_annotation_interactive(args: { interactive: boolean }): void;
  raise_annotation_controls(): void;
  set_annotation_window_shape(args: { rects: [number, number, number, number][] | null; holdPointer?: boolean }): {
    shaped: boolean;
  };
  cleanup_annotations(): void;
  // text recognition
  /** With `stream`, lines read early come first as "ocr-regions-read" events under that name. */
  run_ocr_on_image(args: { request: { dataUrl: string; stream?: string } }): OcrResponse;
  // image export
  encode_webp(
    rgba: Bytes,
    options: WithHeaders<{ 'x-width': string; 'x-height': string; 'x-quality': string }>,
  ): {
    data: string;
  };
  // local media: the loopback address of a file this run admitted
  media_url(args: { path: string }): string;

  // window plug-in
  'plugin:window|show'(args?: WindowTarget): void;
  'plugin:window|hide'(args?: WindowTarget): void;
  'plugin:window|close'(args?: WindowTarget): void;
  'plugin:window|set_focus'(args?: WindowTarget): void;
  'plugin:window|center'(args?: WindowTarget): void;
  'plugin:window|maximize'(args?: WindowTarget): void;
  'plugin:window|unmaximize'(args?: WindowTarget): void;
  'plugin:window|minimize'(args?: WindowTarget): void;
  'plugin:window|toggle_maximize'(args?: WindowTarget): void;
  'plugin:window|is_maximized'(args?: WindowTarget): boolean;
  'plugin:window|is_visible'(args?: WindowTarget): boolean;
  'plugin:window|scale_factor'(args?: WindowTarget): number;
  'plugin:window|inner_size'(args?: WindowTarget): LogicalSize;
  'plugin:window|outer_position'(args?: WindowTarget): Point;
  'plugin:window|set_size'(args: WindowTarget & { size: LogicalSize }): void;
  'plugin:window|set_min_size'(args: WindowTarget & { size: LogicalSize | null }): void;
  'plugin:window|set_position'(args: WindowTarget & { position: Point }): void;
  'plugin:window|set_always_on_top'(args: WindowTarget & { value: boolean }): void;
  'plugin:window|set_decorations'(args: WindowTarget & { value: boolean }): void;
  'plugin:window|set_resizable'(args: WindowTarget & { value: boolean }): void;
  'plugin:window|start_dragging'(args?: WindowTarget): void;
  // file system plug-in
  'plugin:fs|exists'(args: { path: string }): boolean;
  'plugin:fs|read_file'(args: { path: string }): string;
  'plugin:fs|read_text_file'(args: { path: string }): string;
  'plugin:fs|read_dir'(args: { path: string }): DirEntry[];
  'plugin:fs|mkdir'(args: { path: string; recursive?: boolean }): void;
  'plugin:fs|remove'(args: { path: string; recursive?: boolean }): void;
  'plugin:fs|copy_file'(args: { fromPath: string; toPath: string }): void;
  'plugin:fs|write_file'(bytes: Bytes, options: WithHeaders<{ path: string }>): void;
  // path plug-in
  'plugin:path|resolve_directory'(args: { directory: string }): string;
  // dialog plug-in
  'plugin:dialog|open'(args: OpenDialogOptions): string | string[] | null;
  'plugin:dialog|save'(args: SaveDialogOptions): string | null;
  'plugin:dialog|message'(args: MessageDialogOptions & { message: string }): void;
  'plugin:dialog|ask'(args: MessageDialogOptions & { message: string }): boolean;
  'plugin:dialog|confirm'(args: MessageDialogOptions & { message: string }): boolean;
  // clipboard plug-in
  'plugin:clipboard-manager|read_text'(): string;
  'plugin:clipboard-manager|write_text'(args: { text: string }): void;
  'plugin:clipboard-manager|read_image'(): ClipboardImage;
  'plugin:clipboard-manager|write_image'(bytes: Bytes): void;
  // global shortcut plug-in
  'plugin:global-shortcut|register'(args: { shortcut: string }): void;
  'plugin:global-shortcut|unregister'(args: { shortcut: string }): void;
  'plugin:global-shortcut|is_registered'(args: { shortcut: string }): boolean;
  'plugin:global-shortcut|unregister_all'(): void;
  // opener plug-in
  'plugin:opener|open_url'(args: { url: string }): void;
  'plugin:opener|reveal_item_in_dir'(args: { path: string }): void;
  // path plug-in
  'plugin:path|resolve_directory'(args: { directory: string }): string;
  // autostart plug-in
  'plugin:autostart|enable'(): void;
  'plugin:autostart|disable'(): void;
  'plugin:autostart|is_enabled'(): boolean;
}

export type CommandName = keyof CommandSignatures;
export type CommandParams<K extends CommandName> = Parameters<CommandSignatures[K]>;
export type CommandResult<K extends CommandName> = ReturnType<CommandSignatures[K]>;

/** The shape of `call`, for code that takes the back end as a parameter. */
export type CommandCall = <K extends CommandName>(name: K, ...params: CommandParams<K>) => Promise<CommandResult<K>>;

/** Runs one command of the back end and answers its result; a failure rejects with its text. */
export function call<K extends CommandName>(name: K, ...params: CommandParams<K>): Promise<CommandResult<K>> {
  // Every row's parameters are (arguments or bytes, then request options): the table above
  // holds each to that shape, so the tuple can be spread onto the transport's own parameters.
  const [args, options] = params as [InvokeArgs?, InvokeOptions?];
  return shellTransport().invoke<CommandResult<K>>(name, args, options);
}
