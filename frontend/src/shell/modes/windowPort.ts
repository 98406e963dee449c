// The window operations the mode switches make, in one place: the app passes the shell's, tests a
// recorder.
import { currentWindow, type LogicalSize } from '../../core/api';
import { call } from '../../core/commands';

export interface WindowPort {
  show(): Promise<void>;
  hide(): Promise<void>;
  setFocus(): Promise<void>;
  unmaximize(): Promise<void>;
  setSize(size: LogicalSize): Promise<void>;
  setMinSize(size: LogicalSize | null): Promise<void>;
  center(): Promise<void>;
  setResizable(value: boolean): Promise<void>;
  setDecorations(value: boolean): Promise<void>;
  setAlwaysOnTop(value: boolean): Promise<void>;
  /** Fill the work area of the window's monitor; the size asked for, or null when it is not known. */
  maximizeToWorkArea(): Promise<LogicalSize | null>;
}

export const shellWindow: WindowPort = {
  show: currentWindow.show,
  hide: currentWindow.hide,
  setFocus: currentWindow.setFocus,
  unmaximize: currentWindow.unmaximize,
  setSize: currentWindow.setSize,
  setMinSize: currentWindow.setMinSize,
  center: currentWindow.center,
  setResizable: currentWindow.setResizable,
  setDecorations: currentWindow.setDecorations,
  setAlwaysOnTop: currentWindow.setAlwaysOnTop,
  maximizeToWorkArea: () => call('maximize_to_work_area'),
};
