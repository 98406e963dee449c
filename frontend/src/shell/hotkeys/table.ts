// The global hotkey table: which combination raises which event. Rows are referred to by `id`
// from storage and from the title bars, so ids never change once shipped.
import type { TriggerEventName } from '../../core/events';

export interface HotkeyEntry {
  id: string;
  label: string;
  description: string;
  defaultShortcut: string;
  /** The accelerator in force; empty means the row has no hotkey. */
  shortcut: string;
  eventName: TriggerEventName;
}

const row = (
  id: string,
  label: string,
  description: string,
  shortcut: string,
  eventName: TriggerEventName,
): HotkeyEntry => Object.freeze({ id, label, description, defaultShortcut: shortcut, shortcut, eventName });

export const DEFAULT_HOTKEYS: readonly HotkeyEntry[] = Object.freeze([
  row('fullshot', 'Full Shot', 'Capture entire screen', 'Ctrl+Shift+F', 'trigger-capture'),
  row('custom', 'Custom', 'Capture custom region', 'Ctrl+Shift+C', 'trigger-quick-capture'),
  row('multiscreen', 'Multi-Screen', 'Capture multiple screens', 'Ctrl+Shift+M', 'trigger-multiscreen'),
  row('scrolling', 'Scrolling Capture', 'Capture scrolling content', 'Ctrl+Shift+S', 'trigger-scrolling-capture'),
  row('eyedropper', 'Color Picker', 'Pick a color from screen', 'Ctrl+Shift+E', 'trigger-eyedropper'),
  row('recorder', 'Screen Recorder', 'Record screen video', 'Ctrl+Shift+R', 'trigger-video-capture'),
  row('gifmaker', 'GIF Maker', 'Record screen as GIF', 'Ctrl+Shift+G', 'trigger-gif-capture'),
  row('circle', 'Circle Region', 'Capture circle region', 'Ctrl+Shift+O', 'trigger-circle-capture'),
  row('lasso', 'Lasso Selection', 'Capture lasso region', 'Ctrl+Shift+L', 'trigger-lasso-capture'),
  row(
    'whiteboard',
    'Whiteboard Toggle',
    'Switch between whiteboard and screenshot',
    'Ctrl+Shift+W',
    'trigger-whiteboard-toggle',
  ),
  row(
    'screen-annotation',
    'Screen Annotation',
    'Toggle screen annotation mode',
    'Ctrl+Shift+A',
    'trigger-screen-annotation',
  ),
]);

export const HOTKEY_STORAGE_KEY = 'vantorel-hotkey-settings';

/** Minimal web-storage surface, so tests can hand in a map. */
export interface KeyValueStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

/**
 * The stored table over the defaults. Anything that is not an array of `{id, shortcut}` records
 * (valid JSON of another shape included) gives the defaults, with the console line.
 */
export function loadHotkeys(storage: KeyValueStorage | null): HotkeyEntry[] {
  const defaults = DEFAULT_HOTKEYS.map((h) => ({ ...h }));
  try {
    const text = storage?.getItem(HOTKEY_STORAGE_KEY) ?? null;
    if (text === null) return defaults;
    const stored: unknown = JSON.parse(text);
    if (!Array.isArray(stored)) throw new TypeError('stored hotkeys are not a list');
    const byId = new Map<string, string>();
    for (const entry of stored) {
      if (typeof entry !== 'object' || entry === null) throw new TypeError('stored hotkey is not a record');
      const { id, shortcut } = entry as { id?: unknown; shortcut?: unknown };
      if (typeof id !== 'string' || typeof shortcut !== 'string')
        throw new TypeError(`stored hotkey ${String(id)} is malformed`);
      byId.set(id, shortcut);
    }
    return defaults.map((h) => (byId.has(h.id) ? { ...h, shortcut: byId.get(h.id)! } : h));
  } catch (error) {
    console.error('Failed to load hotkey settings:', error);
    return defaults;
  }
}

export function saveHotkeys(storage: KeyValueStorage | null, table: readonly HotkeyEntry[]): void {
  try {
    if (!storage) throw new Error('web storage is not available');
    storage.setItem(HOTKEY_STORAGE_KEY, JSON.stringify(table.map(({ id, shortcut }) => ({ id, shortcut }))));
  } catch (error) {
    console.error('Failed to save hotkey settings:', error);
  }
}

/** The page's web storage, or null where there is none (tests in Node, locked-down pages). */
export function pageStorage(): KeyValueStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}
