// Subscribing the main window to its shell events, then asking for the pending launch action.
// The action's trigger event is raised by the back end the moment it is asked for, so every
// listener must be in place first; and a provider that has meanwhile unmounted (React's strict
// mode discards a first mount) must not ask, or the live mount would never hear the event.
import type { ShellEventHandler, ShellRoute } from '../../capture/flow';
import type { ShellEventName } from '../../core/events';

/** The commands the main window runs around its subscriptions. */
export type StartupCommand = 'reset_capture_state' | 'reset_window_state' | 'dispatch_pending_taskbar_action';

export type Subscribe = <E extends ShellEventName>(event: E, handler: ShellEventHandler<E>) => Promise<() => void>;

/** A row's event and handler go to the subscription together, typed for one event. */
const subscribeRoute = <E extends ShellEventName>(subscribe: Subscribe, [event, handler]: ShellRoute<E>) =>
  subscribe(event, handler);

export interface ListenerSetup {
  /** Drops every subscription, also one that completes later. */
  dispose(): void;
  /** Resolves when the setup has finished (or given up). */
  done: Promise<void>;
}

export function setupShellListeners(
  handlers: readonly ShellRoute[],
  subscribe: Subscribe,
  run: (command: StartupCommand) => Promise<unknown>,
): ListenerSetup {
  let disposed = false;
  const drops: (() => void)[] = [];

  for (const [command, label] of [
    ['reset_capture_state', 'Failed to reset capture state:'],
    ['reset_window_state', 'Failed to reset window state:'],
  ] as const) {
    Promise.resolve()
      .then(() => run(command))
      .catch((error: unknown) => console.error(label, error));
  }

  const done = (async () => {
    try {
      for (const row of handlers) {
        const drop = await subscribeRoute(subscribe, row);
        if (disposed) {
          drop();
          return;
        }
        drops.push(drop);
      }
      if (disposed) return;
      await run('dispatch_pending_taskbar_action');
    } catch (error) {
      console.error('Failed to setup listeners:', error);
    }
  })();

  return {
    dispose() {
      disposed = true;
      drops.splice(0).forEach((drop) => drop());
    },
    done,
  };
}
