// Idle moments of the page: the root view fetches the editor's and whiteboard's code in them, so
// opening either later finds it loaded; the fonts and the app options wait for one too.

/** Longest wait for an idle moment, in ms. */
export const PRELOAD_IDLE_TIMEOUT_MS = 3000;
/** Delay used where the page offers no idle callbacks, in ms. */
export const PRELOAD_FALLBACK_DELAY_MS = 500;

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
