// The four mode switches of the main window. Each rearranges the one window behind a veil and
// moves the two item stores between their editor and whiteboard slots.
//
// The stores go back to their editor slot whenever the editor or the launcher is entered, not
// only from the whiteboard's own back button: left on the whiteboard slot, the next capture's
// clear would wipe the whiteboard (and its history), and editor items would land in it.
// Switches run one after another; one asked for while another rearranges the window waits.
import type { ItemStore } from '../../engine/store';
import type { FlowModes, FlowStore } from '../../capture/flow';
import { EDITOR_MIN_SIZE, LAUNCHER_SIZE } from './geometry';
import { copyCaptureToWhiteboard, copyEditorItems } from './whiteboardCopy';
import type { LogicalSize } from '../../core/api';
import type { WindowPort } from './windowPort';

const mark = (name: string) => void globalThis.performance?.mark?.(name);

export const VEIL_BEFORE_COMPACT_MS = 120;
export const SETTLE_AFTER_COMPACT_MS = 32;
export const VEIL_BEFORE_SLOT_SWITCH_MS = 180;
export const VEIL_AFTER_SLOT_SWITCH_MS = 80;
export const LAUNCHER_FROM_WHITEBOARD_SETTLE_MS = 32;
export const RECORDER_RETURN_PAUSE_MS = 60;
/** How long the whiteboard's veil waits for the page to reach the work area's size. */
const WHITEBOARD_VIEWPORT_DEADLINE_MS = 5_000;
/**
 * How long one request to fill the work area is given before it is made again: a window manager
 * may drop a request made while the window still had the launcher's fixed size, and a request
 * made again once the window is resizable is taken.
 */
const WORK_AREA_RETRY_MS = 1_000;

export interface ModeDeps {
  flow: FlowStore;
  window: WindowPort;
  stores: { editor: ItemStore; whiteboard: ItemStore };
  wait(ms: number): Promise<void>;
  nextFrame(): Promise<void>;
  /**
   * Resolves true once the page is laid out at `size`, or false when it is not within `ms`: the
   * window manager answers a resize when it can, on a busy machine in several steps, seconds late.
   */
  viewportReaches(size: LogicalSize, ms: number): Promise<boolean>;
  loadFonts(): void;
  log(scope: string, message: string, data?: unknown): void;
}

export type ModeSwitches = FlowModes;

export function createModeSwitches(deps: ModeDeps): ModeSwitches {
  const { flow, window: win, stores, wait } = deps;
  let queue: Promise<void> = Promise.resolve();
  const serial = (run: () => Promise<void>) => () => {
    const next = queue.then(run);
    queue = next.catch(() => undefined);
    return next;
  };

  const enterSlots = (slot: 'editor' | 'whiteboard') => {
    stores.whiteboard.switchToMode(slot);
    stores.editor.switchToMode(slot);
  };

  const launcherWindow = async () => {
    await win.hide();
    await win.unmaximize();
    await win.setSize(LAUNCHER_SIZE);
    await win.center();
    await win.setResizable(false);
    await win.setMinSize(LAUNCHER_SIZE);
    await win.setDecorations(false);
    await win.setAlwaysOnTop(false);
  };

  const switchToCompactMode = async () => {
    const veiled = flow.get().appMode !== 'compact';
    try {
      if (veiled) {
        flow.set({ isTransitioning: true });
        await wait(VEIL_BEFORE_COMPACT_MS);
      }
      await launcherWindow();
      enterSlots('editor');
      flow.set({ screenshot: null, captureError: null, appMode: 'compact', isTransitioning: false });
      if (veiled) await wait(SETTLE_AFTER_COMPACT_MS);
      await win.show();
      await win.setFocus();
    } catch (error) {
      console.error('Failed to switch to compact mode:', error);
      flow.set({ isTransitioning: false });
    }
  };

  const switchToEditorMode = async () => {
    try {
      deps.loadFonts();
      await win.setAlwaysOnTop(false);
      await win.setResizable(true);
      await win.setMinSize(EDITOR_MIN_SIZE);
      await win.setAlwaysOnTop(false);
      await win.maximizeToWorkArea();
      mark('mode:editor-window');
      enterSlots('editor');
      flow.set({ appMode: 'editor' });
      // Two frames: the editor has painted before the window appears.
      await deps.nextFrame();
      await deps.nextFrame();
      mark('mode:editor-painted');
      await win.show();
      await win.setFocus();
    } catch (error) {
      console.error('Failed to switch to The Editor mode:', error);
    }
  };

  /**
   * Waits for the page to reach the work area, asking the window manager again each time a
   * request has gone unanswered for a while, up to the deadline. True once it is reached.
   */
  const reachWorkArea = async (first: LogicalSize): Promise<boolean> => {
    let size = first;
    for (let waited = 0; waited < WHITEBOARD_VIEWPORT_DEADLINE_MS; waited += WORK_AREA_RETRY_MS) {
      const ms = Math.min(WORK_AREA_RETRY_MS, WHITEBOARD_VIEWPORT_DEADLINE_MS - waited);
      if (await deps.viewportReaches(size, ms)) return true;
      if (waited + ms >= WHITEBOARD_VIEWPORT_DEADLINE_MS) break;
      deps.log('capture', 'switchToWhiteboardMode: asking again for the work area', size);
      size = (await win.maximizeToWorkArea()) ?? size;
    }
    return false;
  };

  const switchToWhiteboardMode = async () => {
    const start = flow.get();
    let workArea: LogicalSize | null = null;
    deps.log('capture', 'switchToWhiteboardMode start', { appMode: start.appMode });
    try {
      await win.setAlwaysOnTop(false);
      const fromEditorSide = start.appMode !== 'compact';
      const items = copyEditorItems(stores.editor.getState());
      const screenshot = start.screenshot;
      if (screenshot) flow.set({ parkedScreenshot: { ...screenshot }, canSwitchBackToEditor: true });
      flow.set({ isTransitioning: true });
      await wait(VEIL_BEFORE_SLOT_SWITCH_MS);
      enterSlots('whiteboard');
      if (!flow.get().whiteboardCopied && screenshot) {
        copyCaptureToWhiteboard(stores.whiteboard, screenshot, items);
        flow.set({ whiteboardCopied: true });
      }
      flow.set({ screenshot: null, captureError: null, appMode: 'whiteboard' });
      if (!fromEditorSide) {
        await wait(LAUNCHER_FROM_WHITEBOARD_SETTLE_MS);
        await win.setResizable(true);
        await win.setMinSize(EDITOR_MIN_SIZE);
        workArea = await win.maximizeToWorkArea();
        await win.setFocus();
        // The board keeps its drawing in place when its viewport grows, except behind the veil:
        // the veil stays until the page has the window's final size, however late and in however
        // many steps (launcher, minimum, work area) the window manager gives it.
        if (workArea && !(await reachWorkArea(workArea)))
          deps.log('capture', 'switchToWhiteboardMode: the page never reached the work area', workArea);
      }
      await wait(VEIL_AFTER_SLOT_SWITCH_MS);
      flow.set({ isTransitioning: false });
      // Once painted, the size is checked again: a window manager that moved the window back
      // meanwhile is asked once more, now in view (the board keeps its drawing in place as it grows).
      if (workArea) {
        await deps.nextFrame();
        if (!(await deps.viewportReaches(workArea, 0))) await win.maximizeToWorkArea();
      }
    } catch (error) {
      console.error('Failed to switch to whiteboard mode:', error);
      flow.set({ isTransitioning: false });
    }
  };

  const switchBackToEditor = async () => {
    try {
      flow.set({ isTransitioning: true });
      await wait(VEIL_BEFORE_SLOT_SWITCH_MS);
      enterSlots('editor');
      flow.set({
        screenshot: flow.get().parkedScreenshot,
        parkedScreenshot: null,
        canSwitchBackToEditor: false,
        appMode: 'editor',
      });
      await wait(VEIL_AFTER_SLOT_SWITCH_MS);
      flow.set({ isTransitioning: false });
    } catch (error) {
      console.error('Failed to switch back to editor:', error);
      flow.set({ isTransitioning: false });
    }
  };

  const returnToLauncher = async () => {
    await launcherWindow();
    enterSlots('editor');
    flow.set({ appMode: 'compact' });
    await wait(RECORDER_RETURN_PAUSE_MS);
    await win.show();
    await win.setFocus();
  };

  return {
    switchToCompactMode: serial(switchToCompactMode),
    switchToEditorMode: serial(switchToEditorMode),
    switchToWhiteboardMode: serial(switchToWhiteboardMode),
    switchBackToEditor: serial(switchBackToEditor),
    returnToLauncher: serial(returnToLauncher),
    enterEditorSlots: () => enterSlots('editor'),
    idle: () => queue,
  };
}
