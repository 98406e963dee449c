// Native file dialogs and message boxes.
import {
  call,
  type DialogFilter,
  type MessageDialogOptions,
  type OpenDialogOptions,
  type SaveDialogOptions,
} from '../commands';

export type { DialogFilter, MessageDialogOptions, OpenDialogOptions, SaveDialogOptions };

/** The chosen path (or paths with `multiple`), null when cancelled. */
export function open(options: OpenDialogOptions = {}): Promise<string | string[] | null> {
  return call('plugin:dialog|open', { ...options });
}

export function save(options: SaveDialogOptions = {}): Promise<string | null> {
  return call('plugin:dialog|save', { ...options });
}

export function message(text: string, options: MessageDialogOptions = {}): Promise<void> {
  return call('plugin:dialog|message', { message: text, ...options });
}

export function ask(text: string, options: MessageDialogOptions = {}): Promise<boolean> {
  return call('plugin:dialog|ask', { message: text, ...options });
}

export function confirm(text: string, options: MessageDialogOptions = {}): Promise<boolean> {
  return call('plugin:dialog|confirm', { message: text, ...options });
}
