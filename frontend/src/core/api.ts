// Shell operations as the rest of the front end uses them.
import { call, type LogicalSize } from './commands';

export type { LogicalSize };
import { shellTransport } from './transport';
export { listen, once, emit } from './events';

/** Operations on the window that hosts this page. */
export const currentWindow = {
  label(): string {
    return shellTransport().label;
  },
  show: () => call('plugin:window|show'),
  hide: () => call('plugin:window|hide'),
  setFocus: () => call('plugin:window|set_focus'),
  setAlwaysOnTop: (value: boolean) => call('plugin:window|set_always_on_top', { value }),
  setDecorations: (value: boolean) => call('plugin:window|set_decorations', { value }),
  setResizable: (value: boolean) => call('plugin:window|set_resizable', { value }),
  setMinSize: (size: LogicalSize | null) => call('plugin:window|set_min_size', { size }),
  setSize: (size: LogicalSize) => call('plugin:window|set_size', { size }),
  center: () => call('plugin:window|center'),
  isMaximized: () => call('plugin:window|is_maximized'),
  maximize: () => call('plugin:window|maximize'),
  unmaximize: () => call('plugin:window|unmaximize'),
  minimize: () => call('plugin:window|minimize'),
  close: () => call('plugin:window|close'),
};
