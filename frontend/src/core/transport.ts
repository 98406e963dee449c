// The one way a page reaches the back end. The host injects `window.__VANTOREL__` at document
// start into every page; tests swap in the in-memory fake of `fake-shell.ts`.

export interface EventMessage<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type EventCallback<T = unknown> = (message: EventMessage<T>) => void;
export type Unlisten = () => void;

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

export interface ListenOptions {
  /** Only hear events aimed at this window label (and broadcasts). */
  target?: string;
}

export interface ShellTransport {
  /** Label of the window that hosts this page. */
  readonly label: string;
  invoke<T>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T>;
  listen<T>(event: string, callback: EventCallback<T>, options?: ListenOptions): Unlisten;
  emit(event: string, payload?: unknown): Promise<void>;
  emitTo(label: string, event: string, payload?: unknown): Promise<void>;
}

/** What the host's document-start script puts on `window`. */
export interface HostBridge {
  label: string;
  invoke(
    command: string,
    body: ArrayBuffer | Uint8Array | string | null,
    headers: Record<string, string>,
  ): Promise<unknown>;
  listen(event: string, handler: (event: string, id: number, payload: unknown, target: string | null) => void): number;
  unlisten(id: number): void;
}

declare global {
  interface Window {
    __VANTOREL__?: HostBridge;
  }
}

async function toBody(
  args: InvokeArgs | undefined,
): Promise<{ body: ArrayBuffer | Uint8Array | string; raw: boolean }> {
  if (args instanceof Uint8Array || args instanceof ArrayBuffer) return { body: args, raw: true };
  // A Blob in a request body crashes the host's scheme handler, so nothing but plain bytes and
  // JSON text ever goes into a body.
  const value: unknown = args;
  if (typeof Blob !== 'undefined' && value instanceof Blob) return { body: await value.arrayBuffer(), raw: true };
  return { body: JSON.stringify(args ?? {}), raw: false };
}

export function createHostTransport(bridge: HostBridge): ShellTransport {
  return {
    label: bridge.label,
    async invoke<T>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
      const { body, raw } = await toBody(args);
      const headers: Record<string, string> = { ...(options?.headers ?? {}) };
      headers['Content-Type'] = raw ? 'application/octet-stream' : 'application/json';
      return (await bridge.invoke(command, body, headers)) as T;
    },
    listen<T>(event: string, callback: EventCallback<T>, options?: ListenOptions): Unlisten {
      const id = bridge.listen(event, (name, eventId, payload, target) => {
        if (options?.target && target !== null && target !== options.target) return;
        callback({ event: name, id: eventId, payload: payload as T });
      });
      return () => bridge.unlisten(id);
    },
    async emit(event: string, payload?: unknown): Promise<void> {
      await bridge.invoke('plugin:event|emit', JSON.stringify({ event, payload: payload ?? null }), {
        'Content-Type': 'application/json',
      });
    },
    async emitTo(label: string, event: string, payload?: unknown): Promise<void> {
      await bridge.invoke('plugin:event|emit_to', JSON.stringify({ target: label, event, payload: payload ?? null }), {
        'Content-Type': 'application/json',
      });
    },
  };
}

let active: ShellTransport | null = null;

/** The transport of this page: the host's bridge, or whatever a test installed. */
export function shellTransport(): ShellTransport {
  if (active) return active;
  if (typeof window !== 'undefined' && window.__VANTOREL__) {
    active = createHostTransport(window.__VANTOREL__);
    return active;
  }
  throw new Error('The application shell is not available in this page');
}

export function isInShell(): boolean {
  return active !== null || (typeof window !== 'undefined' && !!window.__VANTOREL__);
}

/** Tests install a fake; `null` goes back to the host bridge. */
export function setShellTransport(transport: ShellTransport | null): void {
  active = transport;
}
