// Shell operations as the rest of the front end uses them.
import {
  shellTransport,
  type EventCallback,
  type InvokeArgs,
  type InvokeOptions,
  type ListenOptions,
  type Unlisten,
} from './transport';

export function invoke<T = unknown>(command: string, args?: InvokeArgs, options?: InvokeOptions): Promise<T> {
  return shellTransport().invoke<T>(command, args, options);
}

export function listen<T = unknown>(event: string, callback: EventCallback<T>, options?: ListenOptions): Unlisten {
  return shellTransport().listen<T>(event, callback, options);
}

export function once<T = unknown>(event: string, callback: EventCallback<T>, options?: ListenOptions): Unlisten {
  let stop: Unlisten | null = null;
  let done = false;
  stop = shellTransport().listen<T>(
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

export function emit(event: string, payload?: unknown): Promise<void> {
  return shellTransport().emit(event, payload);
}

export function emitTo(label: string, event: string, payload?: unknown): Promise<void> {
  return shellTransport().emitTo(label, event, payload);
}

export interface LogicalSize {
  width: number;
  height: number;
}

/** Operations on the window that hosts this page. */
export const currentWindow = {
  label(): string {
    return shellTransport().label;
  },
  show: () => invoke<void>('plugin:window|show'),
  hide: () => invoke<void>('plugin:window|hide'),
  setFocus: () => invoke<void>('plugin:window|set_focus'),
  setAlwaysOnTop: (value: boolean) => invoke<void>('plugin:window|set_always_on_top', { value }),
  setDecorations: (value: boolean) => invoke<void>('plugin:window|set_decorations', { value }),
  setResizable: (value: boolean) => invoke<void>('plugin:window|set_resizable', { value }),
  setMinSize: (size: LogicalSize | null) => invoke<void>('plugin:window|set_min_size', { size }),
  setSize: (size: LogicalSize) => invoke<void>('plugin:window|set_size', { size }),
  center: () => invoke<void>('plugin:window|center'),
  isMaximized: () => invoke<boolean>('plugin:window|is_maximized'),
  maximize: () => invoke<void>('plugin:window|maximize'),
  unmaximize: () => invoke<void>('plugin:window|unmaximize'),
  minimize: () => invoke<void>('plugin:window|minimize'),
  close: () => invoke<void>('plugin:window|close'),
};
