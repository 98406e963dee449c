// State of the export options dialog, apart from its look so the rules can be tested alone.
import { computeExpiry, parseExpiryAmount, type ExpiryUnit } from '../security/expiry';

export interface ExportOptionsDefaults {
  lock: boolean;
  expiration?: { value: number; unit: ExpiryUnit } | null;
}

export interface ExportOptionsResult {
  password?: string;
  expiresAt: string | null;
}

export interface ExportOptionsForm {
  lock: boolean;
  password: string;
  expire: boolean;
  amountText: string;
  unit: ExpiryUnit;
}

export function initialExportForm(defaults: ExportOptionsDefaults): ExportOptionsForm {
  return {
    lock: defaults.lock,
    password: '',
    expire: false,
    amountText: String(defaults.expiration?.value ?? 7),
    unit: defaults.expiration?.unit ?? 'days',
  };
}

/** Export stays disabled while the password switch is on with nothing typed: such a file would
 *  claim a lock it does not have. Enter follows the same rule as the button. */
export function canExport(form: ExportOptionsForm): boolean {
  return !form.lock || form.password !== '';
}

/** The answer of a confirmed dialog, or null when it cannot be confirmed yet. */
export function exportResult(form: ExportOptionsForm, now?: Date): ExportOptionsResult | null {
  if (!canExport(form)) return null;
  return {
    password: form.lock ? form.password : undefined,
    expiresAt: form.expire ? computeExpiry(parseExpiryAmount(form.amountText), form.unit, now) : null,
  };
}

export type PasswordDialogMode = 'set' | 'enter';

/** The local error of the generic password dialog, or null when the entry may be confirmed. */
export function passwordEntryError(mode: PasswordDialogMode, password: string, confirmation: string): string | null {
  if (password === '') return 'Password cannot be empty';
  if (mode === 'set' && password !== confirmation) return 'Passwords do not match';
  return null;
}
