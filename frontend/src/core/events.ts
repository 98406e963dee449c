// Every named event of the front end in typed tables, beside the command table: the events the
// back end sends (`BackendEvents`, held equal to the back end's own list by a C++ check), the
// events pages send one another through the shell (`PageEvents`), and the DOM events a page sends
// itself (`WindowEvents`). Listening to or sending a name outside the tables does not compile, and
// a handler receives its payload typed without a cast.
import type { CaptureResult, OcrResponse } from './commands';
import { shellTransport, type ListenOptions, type Unlisten } from './transport';

interface Region {
  x: number;
  y: number;
  width: number;
  height: number;
}

export interface ScrollingCaptureProgress {
  step: number;
  total_estimated: number;
  phase: 'calibrating' | 'capturing' | 'stitching';
}

interface RecorderProgress {
  elapsed_ms: number;
  frame_count?: number;
  is_paused: boolean;
}

export interface ShortcutEvent {
  shortcut: string;
  state: 'Pressed' | 'Released';
}

/** A launch action (tray, jump list, second launch) sends null; a hotkey press an empty record. */
type Trigger = null | undefined | Record<string, never>;

/** What the back end sends, by name. One row per event of its list (src/core/vocabulary.h). */
interface BackendEvents {
  'start-region-selection': CaptureResult;
  'start-gif-region-selection': CaptureResult;
  'start-video-region-selection': CaptureResult;
  'region-selection-ready': null;
  'region-selection-shown': null;
  'region-capture-cancelled': null;
  'region-capture-complete': CaptureResult;
  'trigger-annotation-region-capture': Trigger;
  'scrolling-capture-progress': ScrollingCaptureProgress;
  'gif-record-progress': RecorderProgress;
  'gif-encode-progress': { current: number; total: number };
  'video-recording-progress': RecorderProgress;
  'video-recording-error': unknown;
  'voice-recording-progress': RecorderProgress;
  'global-shortcut': ShortcutEvent;
  'screen-annotation-closed': null;
  'main-close-requested': null;
  'quit-requested': null;
  /** Lines of a recognition call read before it answers; ids are not the answer's. */
  'ocr-regions-read': OcrResponse & { stream: string };
  'trigger-capture': Trigger;
  'trigger-rectangle-capture': Trigger;
  'trigger-circle-capture': Trigger;
  'trigger-lasso-capture': Trigger;
  'trigger-scrolling-capture': Trigger;
  'trigger-gif-capture': Trigger;
  'trigger-video-capture': Trigger;
}

/** The screen annotation's items, handed to the capture they are collected for. */
export type AnnotationItems = Record<string, unknown>;

/** What pages send one another through the shell (the hotkeys, the card, the annotation overlay). */
interface PageEvents {
  'trigger-quick-capture': Trigger;
  'trigger-multiscreen': Trigger;
  'trigger-eyedropper': Trigger;
  'trigger-whiteboard-toggle': Trigger;
  'trigger-screen-annotation': Trigger;
  'open-screenshot-in-editor': { path?: string; durationMs?: number } | null | undefined;
  /**
   * The card's Delete: the file it deleted. Without a path (older senders) the editor's screenshot
   * is taken as the deleted one.
   */
  'delete-screenshot-editor': { path?: string } | Trigger;
  'request-annotation-export': Record<string, never>;
  'prepare-annotation-capture': Record<string, never>;
  /** The overlay has drawn itself without selection handles and bars, ready to be captured. */
  'annotation-capture-prepared': Record<string, never>;
  'annotation-exported': AnnotationItems;
}

export type ShellEvents = BackendEvents & PageEvents;
export type ShellEventName = keyof ShellEvents;

/** The events that only ask for an action and carry nothing: what a hotkey or a launch action sends. */
export type TriggerEventName = {
  [E in ShellEventName]: [ShellEvents[E]] extends [Trigger] ? ([Trigger] extends [ShellEvents[E]] ? E : never) : never;
}[ShellEventName];

interface ShellEventMessage<E extends ShellEventName> {
  event: string;
  id: number;
  payload: ShellEvents[E];
}

export function listen<E extends ShellEventName>(
  event: E,
  callback: (message: ShellEventMessage<E>) => void,
  options?: ListenOptions,
): Unlisten {
  return shellTransport().listen<ShellEvents[E]>(event, callback, options);
}

export function once<E extends ShellEventName>(
  event: E,
  callback: (message: ShellEventMessage<E>) => void,
  options?: ListenOptions,
): Unlisten {
  let stop: Unlisten | null = null;
  let done = false;
  stop = listen(
    event,
    (message) => {
      if (done) return;
      done = true;
      stop?.();
      callback(message);
    },
    options,
  );
  if (done) stop();
  return () => {
    done = true;
    stop?.();
  };
}

/** Events a page may send through the shell; an event with no payload takes none. */
export function emit<E extends ShellEventName>(
  event: E,
  ...payload: undefined extends ShellEvents[E] ? [ShellEvents[E]?] : [ShellEvents[E]]
): Promise<void> {
  return shellTransport().emit(event, payload[0]);
}

export type EmitShellEvent = typeof emit;

/** A recorder's picked region as its bar confirms it, in frozen-image pixels, with that image's size. */
export interface RegionConfirmedDetail extends Region {
  captureWidth: number;
  captureHeight: number;
  settings?: unknown;
}

/** Where the text-recognition progress card shows. */
export type OcrProgressPlacement = 'top-right' | 'above-toolbar' | 'both';

/** DOM events a page sends itself, by name, with their `detail`. */
export interface WindowEvents {
  /** Before a new screenshot is set: the item stores and the text recognition clear themselves. */
  'new-screenshot-captured': undefined;
  /** The editor view has painted a capture's screenshot; detail: the capture's id. */
  'editor-screenshot-rendered': string;
  /** Where the last region selection sat on the frozen image. */
  'region-selection-offset': { x: number; y: number };
  'ocr-cancel-all': undefined;
  /** The recognition progress card's placement was changed; without a detail it is read from storage again. */
  'ocr-progress-placement-changed': OcrProgressPlacement | undefined;
  /** The canvas's paste key with no item on the clipboard: a page that takes images reads the clipboard. */
  'app:request-clipboard-image-paste': undefined;
  /** A picture file the whiteboard's tool bar picked, to place on the board. */
  'whiteboard:attach-image': { file: File };
  'start-gif-region-selection': CaptureResult;
  'start-video-region-selection': CaptureResult;
  'gif-region-confirmed': RegionConfirmedDetail;
  'video-region-confirmed': RegionConfirmedDetail;
  'gif-region-cancelled': undefined;
  'video-region-cancelled': undefined;
}

export type WindowEventName = keyof WindowEvents;

/** The names whose events carry no detail. */
export type WindowSignal = { [E in WindowEventName]: WindowEvents[E] extends undefined ? E : never }[WindowEventName];

/** An event whose detail may be undefined takes none; any other takes its detail. */
type WindowDetailArgs<E extends WindowEventName> = undefined extends WindowEvents[E]
  ? [detail?: WindowEvents[E]]
  : [detail: WindowEvents[E]];

export function dispatchWindowEvent<E extends WindowEventName>(event: E, ...detail: WindowDetailArgs<E>): void {
  window.dispatchEvent(new CustomEvent(event, { detail: detail[0] }));
}

export type DispatchWindowEvent = typeof dispatchWindowEvent;

/** Calls `handler` with each `event`'s detail; returns the removal. */
export function onWindowEvent<E extends WindowEventName>(
  event: E,
  handler: (detail: WindowEvents[E]) => void,
  target: Pick<Window, 'addEventListener' | 'removeEventListener'> = window,
): () => void {
  // The one place a detail is read back: only `dispatchWindowEvent` sends these names, with the
  // table's type.
  const listener = (e: Event) => handler((e as CustomEvent<WindowEvents[E]>).detail);
  target.addEventListener(event, listener);
  return () => target.removeEventListener(event, listener);
}
