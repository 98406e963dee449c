// The hotkey editor's state machine, apart from React so that every key path can be tested.
import { formatShortcut, isModifierKey, type KeyPress } from './formatShortcut';
import { DEFAULT_HOTKEYS, type HotkeyEntry } from './table';

export interface EditorState {
  working: HotkeyEntry[];
  recordingId: string | null;
  warning: string | null;
}

export const openEditor = (current: readonly HotkeyEntry[]): EditorState => ({
  working: current.map((h) => ({ ...h })),
  recordingId: null,
  warning: null,
});

/** A click on a row's shortcut button: start, stop or move recording. */
export const toggleRecording = (state: EditorState, id: string): EditorState => ({
  ...state,
  recordingId: state.recordingId === id ? null : id,
  warning: null,
});

export const clearShortcut = (state: EditorState, id: string): EditorState => ({
  ...state,
  working: state.working.map((h) => (h.id === id ? { ...h, shortcut: '' } : h)),
  warning: null,
});

export const resetToDefaults = (state: EditorState): EditorState => ({
  ...state,
  working: DEFAULT_HOTKEYS.map((h) => ({ ...h })),
  warning: null,
});

/** A key press while a row records; unchanged state means the press is ignored and recording goes on. */
export function recordPress(state: EditorState, press: KeyPress): EditorState {
  const id = state.recordingId;
  if (id === null || isModifierKey(press.key)) return state;
  if (press.key === 'Escape') return { ...state, recordingId: null, warning: null };
  const accelerator = formatShortcut(press);
  if (accelerator === null) return state;
  const holder = state.working.find((h) => h.id !== id && h.shortcut === accelerator);
  return {
    working: state.working.map((h) => (h.id === id ? { ...h, shortcut: accelerator } : h)),
    recordingId: null,
    warning: holder ? `"${accelerator}" is already used by "${holder.label}"` : null,
  };
}
