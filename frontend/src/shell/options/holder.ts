// The options record and its two sinks: web storage for everything, the log-in autostart entry
// for "Open on startup". Kept apart from React so tests can drive it directly.
import type { KeyValueStorage } from '../hotkeys';
import { loadAppOptions, saveAppOptions, type AppOptions } from './appOptions';

export interface AutostartPort {
  isEnabled(): Promise<boolean>;
  setEnabled(enable: boolean): Promise<void>;
}

export interface AppOptionsHolder {
  get(): AppOptions;
  subscribe(listener: () => void): () => void;
  update(changes: Partial<AppOptions>): void;
  /** Reads the real autostart state; resolves once it is shown. */
  syncAutostart(): Promise<void>;
}

export function createAppOptionsHolder(
  storage: KeyValueStorage | null,
  autostart: AutostartPort | null,
): AppOptionsHolder {
  let current = loadAppOptions(storage);
  const listeners = new Set<() => void>();
  const set = (next: AppOptions) => {
    current = next;
    saveAppOptions(storage, current);
    listeners.forEach((l) => l());
  };
  // Autostart writes are chained so that quick toggles reach the back end in the order made.
  let writes: Promise<void> = Promise.resolve();
  // Counts the user's changes of the option: a read of the entry begun before one is stale.
  let choices = 0;

  return {
    get: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    update(changes) {
      set({ ...current, ...changes });
      const wanted = changes.openOnStartup;
      if (!autostart || wanted === undefined) return;
      choices++;
      writes = writes.then(() =>
        autostart.setEnabled(wanted).catch((error: unknown) => {
          console.error('Failed to change autostart:', error);
          // The entry did not change: show what is really in force.
          if (current.openOnStartup === wanted) set({ ...current, openOnStartup: !wanted });
        }),
      );
    },
    async syncAutostart() {
      if (!autostart) return;
      const before = choices;
      try {
        await writes;
        const enabled = await autostart.isEnabled();
        if (choices === before && current.openOnStartup !== enabled) set({ ...current, openOnStartup: enabled });
      } catch (error) {
        console.error('Failed to read autostart state:', error);
      }
    },
  };
}
