// Registers the hotkey table with the shell's global-shortcut plug-in. Passes run strictly one
// after another: a pass queued at start-up must not interleave with the Settings dialog's
// unregister-all and leave rows registered while the user records new combinations.
import type { TriggerEventName } from '../../core/events';
import type { HotkeyEntry } from './table';

export interface ShortcutPort {
  register(accelerator: string, handler: (event: { state: string }) => void): Promise<void>;
  unregister(accelerator: string): Promise<void>;
  unregisterAll(): Promise<void>;
  /** A press sends its row's event to every window with an empty record. */
  emit: (event: TriggerEventName, payload: Record<string, never>) => Promise<void>;
}

export interface ShortcutRegistrar {
  /**
   * Unregister all, then every row with a shortcut; later rows win a shared accelerator. The
   * pass takes its place in the queue at once but may wait for `after` before it starts.
   */
  registerTable(table: readonly HotkeyEntry[], after?: Promise<void>): Promise<void>;
  unregisterAll(): Promise<void>;
}

/**
 * `getPort` answers null outside the shell (nothing is registered there) and may throw when the
 * plug-in cannot be reached.
 */
export function createShortcutRegistrar(getPort: () => ShortcutPort | null): ShortcutRegistrar {
  let queue: Promise<void> = Promise.resolve();
  const enqueue = (pass: () => Promise<void>): Promise<void> => {
    const run = queue.then(pass);
    queue = run.catch(() => undefined);
    return run;
  };

  const unregisterAllNow = async (port: ShortcutPort | null) => {
    if (!port) return;
    try {
      await port.unregisterAll();
    } catch (error) {
      console.error('Failed to unregister shortcuts:', error);
    }
  };

  const portOrNull = (): { port: ShortcutPort | null; failed: boolean } => {
    try {
      return { port: getPort(), failed: false };
    } catch (error) {
      console.error('Failed to register shortcuts:', error);
      return { port: null, failed: true };
    }
  };

  return {
    registerTable: (table, after) =>
      enqueue(async () => {
        await after;
        const { port } = portOrNull();
        if (!port) return;
        await unregisterAllNow(port);
        for (const row of table) {
          if (!row.shortcut) continue;
          await port.unregister(row.shortcut).catch(() => undefined);
          try {
            await port.register(row.shortcut, (event) => {
              if (event.state === 'Pressed') void port.emit(row.eventName, {}).catch(() => undefined);
            });
          } catch (error) {
            console.error(`Failed to register shortcut "${row.shortcut}" for ${row.label}:`, error);
          }
        }
      }),
    unregisterAll: () => enqueue(async () => unregisterAllNow(portOrNull().port)),
  };
}
