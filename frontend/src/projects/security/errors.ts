// The errors the protection block raises. Callers tell them apart by `name`: an expired file shows
// its message, a cancelled prompt shows nothing.

export class ExpiredError extends Error {
  override name = 'ExpiredError';
  /** The expiry as the user's local date-and-time text. */
  readonly expiresAt: string;
  constructor(expiresAtIso: string) {
    const local = new Date(expiresAtIso).toLocaleString();
    super(`This file expired on ${local}`);
    this.expiresAt = local;
  }
}

export class WrongPasswordError extends Error {
  override name = 'WrongPasswordError';
  constructor() {
    super('Incorrect password');
  }
}

export class PasswordCancelledError extends Error {
  override name = 'PasswordCancelledError';
  constructor() {
    super('Password entry cancelled');
  }
}

export const NO_WEB_CRYPTO_MESSAGE = 'Web Crypto is unavailable in this environment';
