// In-memory shell for front-end tests: commands answered by handlers, events delivered in-process.
import type { ShellEventName, ShellEvents } from './events';
import type { EventCallback, InvokeArgs, InvokeOptions, ListenOptions, ShellTransport, Unlisten } from './transport';

export interface RecordedInvoke {
  command: string;
  args: InvokeArgs | undefined;
  headers: Record<string, string>;
}

export type FakeHandler = (args: InvokeArgs | undefined, call: RecordedInvoke) => unknown;

export interface FakeShell extends ShellTransport {
  readonly calls: RecordedInvoke[];
  readonly emitted: { event: string; payload: unknown; target: string | null }[];
  /** Answer `command` with the handler's value; a thrown value (or rejected promise) becomes the error text. */
  handle(command: string, handler: FakeHandler): void;
  /** Deliver an event as the back end would. */
  deliver<E extends ShellEventName>(event: E, payload: ShellEvents[E], target?: string | null): void;
  callsOf(command: string): RecordedInvoke[];
}

export function createFakeShell(label = 'main'): FakeShell {
  const handlers = new Map<string, FakeHandler>();
  const listeners = new Map<number, { event: string; callback: EventCallback<unknown>; target?: string }>();
  const calls: RecordedInvoke[] = [];
  const emitted: { event: string; payload: unknown; target: string | null }[] = [];
  let nextId = 1;

  const deliver = (event: string, payload?: unknown, target: string | null = null) => {
    for (const [id, l] of [...listeners]) {
      if (l.event !== event) continue;
      if (target !== null && target !== label) continue;
      if (l.target && target !== null && l.target !== target) continue;
      l.callback({ event, id, payload });
    }
  };

  return {
    label,
    calls,
    emitted,
    handle(command, handler) {
      handlers.set(command, handler);
    },
    deliver,
    callsOf(command) {
      return calls.filter((c) => c.command === command);
    },
    async invoke<T>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
      const call = { command, args, headers: { ...(options?.headers ?? {}) } };
      calls.push(call);
      const handler = handlers.get(command);
      if (!handler) throw `Command ${command} not found`;
      return (await handler(args, call)) as T;
    },
    listen<T>(event: string, callback: EventCallback<T>, options?: ListenOptions): Unlisten {
      const id = nextId++;
      listeners.set(id, { event, callback: callback as EventCallback<unknown>, target: options?.target });
      return () => listeners.delete(id);
    },
    async emit(event: string, payload?: unknown) {
      emitted.push({ event, payload: payload ?? null, target: null });
      deliver(event, payload ?? null, null);
    },
    async emitTo(target: string, event: string, payload?: unknown) {
      emitted.push({ event, payload: payload ?? null, target });
      deliver(event, payload ?? null, target);
    },
  };
}
