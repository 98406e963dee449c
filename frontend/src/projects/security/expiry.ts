export type ExpiryUnit = 'hours' | 'days' | 'months';

/** Local calendar arithmetic: a month from 31 January lands where the calendar overflows to. */
export function computeExpiry(value: number, unit: ExpiryUnit, now: Date = new Date()): string {
  const at = new Date(now.getTime());
  if (unit === 'hours') at.setTime(at.getTime() + value * 3_600_000);
  else if (unit === 'days') at.setDate(at.getDate() + value);
  else at.setMonth(at.getMonth() + value);
  return at.toISOString();
}

/** The expiry amount field's value: its integer, an empty field 1, anything not above 0 also 1. */
export function parseExpiryAmount(text: string): number {
  if (text.trim() === '') return 1;
  const n = parseInt(text, 10);
  return Number.isFinite(n) && n > 0 ? n : 1;
}
