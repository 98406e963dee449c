// Shell events of the main window and what each does. Trigger events from hotkeys, tray, jump
// list and second launches ask `canStart` of the flow store's activity, read at once rather than
// from the last render.
import type { CommandCall } from '../../core/commands';
import type {
  AnnotationItems,
  DispatchWindowEvent,
  ShellEventName,
  ShellEvents,
  WindowEventName,
} from '../../core/events';
import type { ItemStore } from '../../engine/store';
import { canStart, type CaptureRequest } from './activity';
import type { CaptureFlowActions } from './captureFlow';
import { dropVeil } from './captureActions';
import type { FlowStore, SelectionMode } from './flowState';
import { claimCapture, settle, type CaptureClaim } from './claim';
import type { FlowModes } from './modes';

export const ANNOTATION_EXPORT_TIMEOUT_MS = 500;
const ANNOTATION_PREPARED_TIMEOUT_MS = 500;
export const SELECTION_SHOWN_TIMEOUT_MS = 1500;
export const EDITOR_RENDERED_TIMEOUT_MS = 1000;
const VIDEO_EXTENSIONS = ['.mp4', '.webm', '.gif'];
/** Cards come one at a time; a few recent files are enough to tell an old card's Delete. */
const CARD_FILES_KEPT = 8;

export interface RoutingDeps {
  flow: FlowStore;
  modes: FlowModes;
  actions: CaptureFlowActions;
  editorStore: ItemStore;
  call: CommandCall;
  emit<E extends ShellEventName>(event: E, payload: ShellEvents[E]): Promise<void>;
  /** Resolves with the payload of the first `event` within `ms`, or null. */
  waitForShellEvent<E extends ShellEventName>(event: E, ms: number): Promise<ShellEvents[E] | null>;
  /** Resolves when the window event arrives or `ms` passed. */
  waitForWindowEvent(event: WindowEventName, ms: number): Promise<void>;
  dispatchWindowEvent: DispatchWindowEvent;
  decodeImage(dataUrl: string): Promise<void>;
  writeClipboardText(text: string): Promise<void>;
  showWindow(): Promise<void>;
  autoCopy(): boolean;
  copyImageToClipboard(dataUrl: string): Promise<void>;
  log(scope: string, message: string, data?: unknown): void;
  now(): number;
  random(): number;
  /**
   * Writes the output image to a file and shows the saved-screenshot card; `saved` learns the
   * file's name before the card shows.
   */
  notifyScreenshotSaved?(dataUrl: string, saved: (filePath: string) => void): Promise<void>;
  /** Window pixels per CSS pixel: the annotation overlay's items are in CSS pixels. */
  pixelRatio?(): number;
}

export type ShellEventHandler<E extends ShellEventName> = (payload: ShellEvents[E]) => Promise<void> | void;
/** One row of the routing table: an event and the handler of the payload the event table gives it. */
export type ShellRoute<E extends ShellEventName = ShellEventName> = {
  [K in E]: readonly [K, ShellEventHandler<K>];
}[E];

const route = <E extends ShellEventName>(event: E, handle: ShellEventHandler<E>): ShellRoute<E> => [event, handle];

/** The handler of `event` in a routing table, typed for its payload. */
export function routeHandler<E extends ShellEventName>(
  handlers: readonly ShellRoute[],
  event: E,
): ShellEventHandler<E> | undefined {
  // The row's name is `event`, so by the row type its handler takes `event`'s payload.
  const row = handlers.find(([name]) => name === event) as ShellRoute<E> | undefined;
  return row?.[1];
}

/** What `finishCapture` needs; the region path calls it after the selection completes. */
export interface FinishCaptureInput {
  dataUrl: string;
  originalDataUrl: string;
  width: number;
  height: number;
  watermarkApplied: boolean;
  isScrollCapture?: boolean;
}

/** Timing marks the capture benchmark reads. */
const mark = (name: string) => void globalThis.performance?.mark?.(name);

/** Two sets of annotation items as one: each list of `later` after the same list of `earlier`. */
function joinItems(earlier: AnnotationItems | null, later: AnnotationItems | null): AnnotationItems | null {
  if (!earlier || !later) return later ?? earlier;
  const out: AnnotationItems = { ...earlier };
  for (const [key, list] of Object.entries(later)) {
    const before = out[key];
    out[key] = Array.isArray(before) && Array.isArray(list) ? [...before, ...list] : list;
  }
  return out;
}

export function captureId(now: number, random: number): string {
  return `capture-${now}-${random.toString(36).slice(2, 11).padEnd(9, '0')}`;
}

export function createCaptureRouting(deps: RoutingDeps) {
  const { flow, modes, actions } = deps;
  // Kept for the capture they were collected for, and dropped whenever that capture does not happen.
  let keptAnnotationItems: AnnotationItems | null = null;
  let lastSelectionOffset = { x: 0, y: 0 };
  let selectionSeq = 0;
  // The card files of recent captures, by path, with the capture each was saved from.
  const cardFiles = new Map<string, string>();
  const rememberCardFile = (path: string, id: string) => {
    cardFiles.set(path, id);
    for (const old of cardFiles.keys()) if (cardFiles.size > CARD_FILES_KEPT) cardFiles.delete(old);
  };

  const refused = (request: CaptureRequest = 'trigger') => !canStart(flow.get().activity, request);

  /**
   * Before a capture, and before the hotkey opens screen annotation anew: collect the open
   * annotation's items, added to any kept from an annotation closed earlier, then close it.
   */
  const closeAnnotation = async () => {
    if (!flow.get().isScreenAnnotationOpen) return;
    try {
      const exported = deps.waitForShellEvent('annotation-exported', ANNOTATION_EXPORT_TIMEOUT_MS);
      await deps.emit('request-annotation-export', {});
      keptAnnotationItems = joinItems(keptAnnotationItems, await exported);
      await actions.stopScreenAnnotation();
    } catch (error) {
      deps.log('capture.annotation', 'failed to close annotation before hotkey capture', String(error));
    }
  };

  /**
   * A region selection from a trigger: the quick capture is the rectangle one on the quick-capture
   * screen, with the editor's veil while the back end prepares it.
   */
  const regionTrigger =
    (mode: SelectionMode, label: string, quick = false) =>
    async () => {
      if (quick) mark('capture:trigger');
      if (refused()) {
        if (quick) console.log('Quick capture skipped: already capturing');
        return;
      }
      const claim = claimCapture(flow, { kind: 'preCapture', mode, quick, veil: quick });
      await closeAnnotation();
      try {
        mark('capture:start-region');
        await deps.call('start_region_capture');
      } catch (error) {
        console.error(`${label} failed:`, error);
        keptAnnotationItems = null;
        // A failed start ends only its own claim; a capture that took over keeps the flow.
        claim.release();
      } finally {
        dropVeil(flow);
      }
    };

  /** Capture triggers that hand their claim to the capture action. */
  const claimedTrigger = (run: (claim: CaptureClaim) => Promise<void>) => async () => {
    if (refused()) return;
    const claim = claimCapture(flow);
    await closeAnnotation();
    try {
      await run(claim);
    } finally {
      // An action that refused or failed before taking over leaves the claim to end here.
      if (flow.get().activity.kind === 'claimed') claim.release();
    }
  };

  const finishCapture = async (input: FinishCaptureInput) => {
    // A switch still running (the launcher a card's Delete asked for) ends before this capture is
    // set: it would otherwise take the new capture with the one it discards.
    await modes.idle();
    // The clear below must hit the editor slots, never a whiteboard that is parked.
    modes.enterEditorSlots();
    deps.dispatchWindowEvent('new-screenshot-captured');
    // The grab and the scrolling capture end here; a region's frozen screen stays until the
    // editor has painted, and a capture asked for meanwhile keeps its claim.
    const { kind } = flow.get().activity;
    if (kind === 'grabbing' || kind === 'scrolling') settle(flow);
    const id = captureId(deps.now(), deps.random());
    flow.set({
      whiteboardCopied: false,
      // The editor keeps the image without the watermark; it draws the watermark itself.
      screenshot: {
        dataUrl: input.originalDataUrl,
        originalDataUrl: input.originalDataUrl,
        width: input.width,
        height: input.height,
        timestamp: deps.now(),
        captureId: id,
        ...(input.isScrollCapture ? { isScrollCapture: true } : {}),
      },
      watermarkApplied: input.watermarkApplied,
    });
    await modes.switchToEditorMode();
    const items = keptAnnotationItems;
    const offset = lastSelectionOffset;
    keptAnnotationItems = null;
    // Every capture starts from the origin again; an offset belongs to the selection that sent it.
    lastSelectionOffset = { x: 0, y: 0 };
    if (items) {
      const ratio = deps.pixelRatio?.() ?? 1;
      deps.editorStore.loadWhiteboardData(placeCarriedItems(items, ratio, offset));
    }
    if (deps.notifyScreenshotSaved)
      void deps
        .notifyScreenshotSaved(input.dataUrl, (path) => rememberCardFile(path, id))
        .catch((e: unknown) => console.error('Screenshot notification failed:', e));
    if (deps.autoCopy())
      await deps
        .copyImageToClipboard(input.dataUrl)
        .catch((e: unknown) => console.error('Auto-copy after capture failed:', e));
  };

  const handlers: ShellRoute[] = [
    route('trigger-quick-capture', regionTrigger('rectangle', 'Quick capture', true)),
    route(
      'trigger-capture',
      claimedTrigger((claim) => actions.captureScreen(claim)),
    ),
    route('trigger-screen-annotation', async () => {
      // The open annotation's items wait for the next capture; the hotkey opens a fresh one.
      await closeAnnotation();
      if (!refused('screenAnnotation')) await actions.startScreenAnnotation();
    }),
    route('trigger-annotation-region-capture', async () => {
      if (!flow.get().isScreenAnnotationOpen) return;
      // Listened for before asking: the overlay answers once it has drawn itself without
      // selection handles and pop-up bars, which must not be in the picture.
      const prepared = deps.waitForShellEvent('annotation-capture-prepared', ANNOTATION_PREPARED_TIMEOUT_MS);
      await deps
        .emit('prepare-annotation-capture', {})
        .catch((e: unknown) => deps.log('capture.annotation', 'prepare-annotation-capture failed', String(e)));
      await prepared;
      await deps
        .call('hide_annotation_sidebar')
        .catch((e: unknown) =>
          deps.log('capture.annotation', 'hide annotation sidebar before capture failed', String(e)),
        );
      await actions.captureRectangle();
    }),
    route(
      'trigger-multiscreen',
      claimedTrigger((claim) => actions.captureEveryMonitor(claim)),
    ),
    route('trigger-rectangle-capture', regionTrigger('rectangle', 'Rectangle capture')),
    route('trigger-circle-capture', regionTrigger('circle', 'Circle capture')),
    route('trigger-lasso-capture', regionTrigger('lasso', 'Lasso capture')),
    route('trigger-whiteboard-toggle', async () => {
      if (refused()) return;
      const { appMode, canSwitchBackToEditor } = flow.get();
      if (appMode !== 'whiteboard') await modes.switchToWhiteboardMode();
      else if (canSwitchBackToEditor) await modes.switchBackToEditor();
      else await modes.switchToCompactMode();
    }),
    route('start-region-selection', async (payload) => {
      const image = payload;
      mark('capture:selection-data');
      lastSelectionOffset = { x: 0, y: 0 };
      const a = flow.get().activity;
      const start = a.kind === 'preCapture' ? a : { mode: flow.get().selectionMode, quick: false, veil: false };
      const selection = { data: image.data, width: image.width, height: image.height, mode: start.mode };
      flow.set({
        activity: {
          kind: 'selecting',
          mode: start.mode,
          quick: start.quick,
          veil: start.veil,
          selection: { ...selection, seq: ++selectionSeq },
        },
      });
      if (!flow.get().isScreenAnnotationOpen) return;
      await deps.waitForShellEvent('region-selection-shown', SELECTION_SHOWN_TIMEOUT_MS).catch(() => null);
      if (flow.get().isScreenAnnotationOpen) await actions.stopScreenAnnotation();
    }),
    route('region-capture-complete', async (payload) => {
      const image = payload;
      mark('capture:complete-data');
      const selected = flow.get().selectionData;
      const plain = `data:image/png;base64,${image.data}`;
      const shown = await actions.applyAutoWatermark(plain);
      mark('capture:watermarked');
      const quick = flow.get().isQuickCapture;
      if (selected) settle(flow, { kind: 'finishing', quick, selection: selected });
      else settle(flow);
      await deps.decodeImage(plain).catch(() => undefined);
      mark('capture:decoded');
      await finishCapture({
        dataUrl: shown,
        originalDataUrl: plain,
        width: image.width,
        height: image.height,
        watermarkApplied: shown !== plain,
      });
      await deps.waitForWindowEvent('editor-screenshot-rendered', EDITOR_RENDERED_TIMEOUT_MS);
      // A capture asked for meanwhile (the hotkey again) keeps the flow.
      const now = flow.get().activity;
      if (now.kind === 'finishing' && now.selection === selected) settle(flow);
    }),
    route('region-capture-cancelled', async () => {
      deps.log('capture', 'region-capture-cancelled');
      keptAnnotationItems = null;
      lastSelectionOffset = { x: 0, y: 0 };
      settle(flow);
      if (flow.get().isScreenAnnotationOpen)
        await deps
          .call('show_annotation_sidebar', { regionX: 0, regionY: 0, regionW: 0, regionH: 0 })
          .catch(() => undefined);
      if (flow.get().appMode === 'compact') await modes.switchToCompactMode().catch(() => undefined);
    }),
    route(
      'trigger-scrolling-capture',
      claimedTrigger((claim) => actions.captureScrolling(claim)),
    ),
    route('trigger-gif-capture', async () => void (refused() || (await actions.captureGif()))),
    route('trigger-video-capture', async () => void (refused() || (await actions.captureVideo()))),
    route('trigger-eyedropper', async () => {
      if (refused()) return;
      try {
        const color = await deps.call('pick_screen_color');
        if (typeof color === 'string') await deps.writeClipboardText(color).catch(() => undefined);
      } catch (error) {
        console.error('Eyedropper hotkey failed:', error);
      }
    }),
    route('open-screenshot-in-editor', async (payload) => {
      const { path, durationMs } = (payload ?? {}) as { path?: string; durationMs?: number };
      if (!path) return;
      try {
        if (VIDEO_EXTENSIONS.some((ext) => path.toLowerCase().endsWith(ext))) {
          await actions.openVideoAnnotation(path, { durationMs });
          return;
        }
        await deps.showWindow();
        if (flow.get().appMode !== 'editor') await modes.switchToEditorMode();
      } catch (error) {
        console.error('open-screenshot-in-editor failed:', error);
      }
    }),
    route('delete-screenshot-editor', async (payload) => {
      const path = typeof payload?.path === 'string' ? payload.path : null;
      const deleted = path === null ? undefined : cardFiles.get(path);
      const { screenshot, parkedScreenshot } = flow.get();
      // The card of an earlier capture: the capture the editor holds now, or one on its way to
      // it, is another one and stays. A file the flow does not know is taken as the shown one.
      if (deleted !== undefined && screenshot?.captureId !== deleted && parkedScreenshot?.captureId !== deleted) return;
      try {
        // Parked behind the whiteboard, the deleted capture would come back with the next toggle.
        if (deleted !== undefined && parkedScreenshot?.captureId === deleted)
          flow.set({ parkedScreenshot: null, canSwitchBackToEditor: false });
        await modes.switchToCompactMode();
      } catch (error) {
        console.error('delete-screenshot-editor failed:', error);
      }
    }),
    // Sent instead of hiding the window when no tray icon could bring it back: the editor and
    // the whiteboard close to the launcher, and the launcher's close ends the app.
    route('main-close-requested', async () => {
      try {
        if (flow.get().appMode === 'compact') await deps.emit('quit-requested', null);
        else await modes.switchToCompactMode();
      } catch (error) {
        console.error('main-close-requested failed:', error);
      }
    }),
    route('screen-annotation-closed', async () => {
      flow.set({ isScreenAnnotationOpen: false });
      await actions.screenAnnotationClosed?.();
    }),
  ];

  return {
    handlers,
    finishCapture,
    /** Window event "region-selection-offset": where the selection sat on the screen. */
    setSelectionOffset(offset: { x: number; y: number }) {
      lastSelectionOffset = offset;
    },
    hasKeptAnnotationItems: () => keptAnnotationItems !== null,
  };
}

const POSITION_PAIRS = [
  ['x', 'y'],
  ['startX', 'startY'],
  ['endX', 'endY'],
] as const;
const SIZE_KEYS = ['width', 'height', 'fontSize'] as const;

/**
 * The screen annotation's items in the captured image: they were drawn in the overlay's CSS
 * pixels, the image and the selection offset are in screen pixels. Scaled by the pixel ratio
 * first, then moved by minus the offset (shapes and text by x and y, strokes point by point,
 * lines and arrows by both endpoints).
 */
export function placeCarriedItems(
  items: AnnotationItems,
  ratio: number,
  offset: { x: number; y: number },
): AnnotationItems {
  const place = (v: unknown): unknown => {
    if (Array.isArray(v)) return v.map(place);
    if (typeof v !== 'object' || v === null) return v;
    const o = { ...(v as Record<string, unknown>) };
    for (const [kx, ky] of POSITION_PAIRS) {
      if (typeof o[kx] === 'number') o[kx] = (o[kx] as number) * ratio - offset.x;
      if (typeof o[ky] === 'number') o[ky] = (o[ky] as number) * ratio - offset.y;
    }
    for (const k of SIZE_KEYS) if (typeof o[k] === 'number') o[k] = (o[k] as number) * ratio;
    if (Array.isArray(o.points)) o.points = o.points.map(place);
    return o;
  };
  return Object.fromEntries(Object.entries(items).map(([k, v]) => [k, Array.isArray(v) ? v.map(place) : v]));
}
