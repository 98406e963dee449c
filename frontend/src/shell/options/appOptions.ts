// App options kept in web storage as one record. Each field has a default and a check; a stored
// value that fails its check falls back to the default, field by field, so one bad field does not
// throw away the others.
import type { ExpiryUnit } from '../../projects/security/expiry';
import type { KeyValueStorage } from '../hotkeys';

export type { ExpiryUnit };

export interface LockExpiration {
  value: number;
  unit: ExpiryUnit;
}

export interface AppOptions {
  openOnStartup: boolean;
  defaultLockExpiration: LockExpiration;
  lockNewExportsByDefault: boolean;
  autoCopyAfterCapture: boolean;
  defaultImageFormat: 'png' | 'jpeg';
  confirmBeforeDelete: boolean;
}

export const APP_OPTIONS_STORAGE_KEY = 'vantorel-app-options';

export const DEFAULT_APP_OPTIONS: AppOptions = Object.freeze({
  openOnStartup: true,
  defaultLockExpiration: Object.freeze({ value: 7, unit: 'days' as const }),
  lockNewExportsByDefault: false,
  autoCopyAfterCapture: false,
  defaultImageFormat: 'png' as const,
  confirmBeforeDelete: false,
});

const EXPIRY_UNITS: readonly ExpiryUnit[] = ['hours', 'days', 'months'];

const isBool = (v: unknown): v is boolean => typeof v === 'boolean';

const CHECKS: { [K in keyof AppOptions]: (v: unknown) => v is AppOptions[K] } = {
  openOnStartup: isBool,
  defaultLockExpiration: (v): v is LockExpiration => {
    const e = v as Partial<LockExpiration> | null;
    return (
      typeof e === 'object' &&
      e !== null &&
      Number.isInteger(e.value) &&
      (e.value as number) >= 1 &&
      EXPIRY_UNITS.includes(e.unit as ExpiryUnit)
    );
  },
  lockNewExportsByDefault: isBool,
  autoCopyAfterCapture: isBool,
  defaultImageFormat: (v): v is AppOptions['defaultImageFormat'] => v === 'png' || v === 'jpeg',
  confirmBeforeDelete: isBool,
};

export function parseAppOptions(text: string | null): AppOptions {
  if (text === null) return { ...DEFAULT_APP_OPTIONS };
  let stored: unknown;
  try {
    stored = JSON.parse(text);
  } catch (error) {
    console.error('Failed to load app options:', error);
    return { ...DEFAULT_APP_OPTIONS };
  }
  const record =
    typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const options: AppOptions = { ...DEFAULT_APP_OPTIONS };
  for (const key of Object.keys(CHECKS) as (keyof AppOptions)[])
    if (key in record) takeChecked(options, key, record[key]);
  return options;
}

/** Sets the field when the stored value passes its check. */
function takeChecked<K extends keyof AppOptions>(options: AppOptions, key: K, value: unknown): void {
  const check: (v: unknown) => v is AppOptions[K] = CHECKS[key];
  if (check(value)) options[key] = value;
}

export function loadAppOptions(storage: KeyValueStorage | null): AppOptions {
  try {
    return parseAppOptions(storage?.getItem(APP_OPTIONS_STORAGE_KEY) ?? null);
  } catch (error) {
    console.error('Failed to load app options:', error);
    return { ...DEFAULT_APP_OPTIONS };
  }
}

export function saveAppOptions(storage: KeyValueStorage | null, options: AppOptions): void {
  try {
    if (!storage) throw new Error('web storage is not available');
    storage.setItem(APP_OPTIONS_STORAGE_KEY, JSON.stringify(options));
  } catch (error) {
    console.error('Failed to save app options:', error);
  }
}

/** The expiry field's text as a count: base-10 integer, empty or not positive counting as 1. */
export function parseExpiryValue(text: string): number {
  const n = Number.parseInt(text, 10);
  return Number.isFinite(n) && n > 0 ? n : 1;
}
