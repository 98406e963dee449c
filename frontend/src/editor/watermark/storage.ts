// Reading and writing the watermark settings in web storage. Both provider copies share one key.
import { mergeWatermarkSettings, WATERMARK_STORAGE_KEY, type WatermarkSettings } from './settings';

export type SettingsStorage = Pick<Storage, 'getItem' | 'setItem'>;

/** The page's local storage, or null where there is none (or it refuses access). */
export function pageStorage(): SettingsStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** The stored record laid over `defaults`; the defaults when nothing (readable) is stored. */
export function loadWatermarkSettings(
  storage: SettingsStorage | null,
  defaults: Readonly<WatermarkSettings>,
): WatermarkSettings {
  try {
    const text = storage?.getItem(WATERMARK_STORAGE_KEY);
    if (text) return mergeWatermarkSettings(JSON.parse(text), defaults);
  } catch (e) {
    console.error('Failed to load watermark settings:', e);
  }
  return { ...defaults };
}

/** Writes the record; a failed write is logged and the caller keeps its settings. */
export function saveWatermarkSettings(storage: SettingsStorage | null, settings: WatermarkSettings): void {
  try {
    storage?.setItem(WATERMARK_STORAGE_KEY, JSON.stringify(settings));
  } catch (e) {
    console.error('Failed to save watermark settings:', e);
  }
}
