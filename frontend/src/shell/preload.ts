// Loads the screenshot editor's code while the page is idle, so that opening the editor later
// finds it loaded.

/** Longest wait for an idle moment, in ms. */
export const PRELOAD_IDLE_TIMEOUT_MS = 3000;
/** Delay used where the page offers no idle callbacks, in ms. */
export const PRELOAD_FALLBACK_DELAY_MS = 500;

/**
 * Chunks of the editor view (`ScreenshotDisplay`) and its canvas renderer (`KonvaScreenshotCanvas`),
 * each loaded with its dependencies.
 *
 * EDITOR CHUNK SEAM: the editor feature does not exist yet. When it does, list its two entry
 * modules here as dynamic imports, e.g. `() => import('../editor/ScreenshotDisplay')`. Until then
 * nothing is preloaded.
 */
const EDITOR_CHUNKS: readonly (() => Promise<unknown>)[] = [];

export interface IdleHost {
  requestIdleCallback?: (task: () => void, options: { timeout: number }) => unknown;
  setTimeout: (task: () => void, ms: number) => unknown;
}

/** Runs `task` at the next idle moment, or after the fallback delay without idle callbacks. */
export function whenIdle(task: () => void, host: IdleHost): void {
  if (typeof host.requestIdleCallback === 'function')
    host.requestIdleCallback(task, { timeout: PRELOAD_IDLE_TIMEOUT_MS });
  else host.setTimeout(task, PRELOAD_FALLBACK_DELAY_MS);
}

/** The next idle moment of the page (at once where there is no page, as in Node tests). */
export function idle(): Promise<void> {
  if (typeof window === 'undefined') return Promise.resolve();
  return new Promise((resolve) => whenIdle(resolve, pageHost()));
}

const pageHost = (): IdleHost => {
  const page: Partial<IdleHost> = globalThis;
  return {
    requestIdleCallback: page.requestIdleCallback?.bind(globalThis),
    setTimeout: (task, ms) => setTimeout(task, ms),
  };
};

export function preloadEditorChunks(
  chunks: readonly (() => Promise<unknown>)[] = EDITOR_CHUNKS,
  host: IdleHost = pageHost(),
): void {
  if (chunks.length === 0) return;
  // Failures surface in the console; the chunk is loaded again when the editor opens.
  whenIdle(() => chunks.forEach((load) => void load()), host);
}
