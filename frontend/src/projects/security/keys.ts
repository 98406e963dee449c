// Key derivation and AES-GCM over Web Crypto.
import {
  IV_BYTES,
  META_KEY_ITERATIONS,
  PASSWORD_KEY_ITERATIONS,
  PROJECT_META_PASSPHRASE,
  PROJECT_META_SALT,
} from './settings';
import { NO_WEB_CRYPTO_MESSAGE } from './errors';

const utf8 = new TextEncoder();

export function subtle(): SubtleCrypto {
  const s = globalThis.crypto?.subtle;
  if (!s) throw new Error(NO_WEB_CRYPTO_MESSAGE);
  return s;
}

export function randomBytes(length: number): Uint8Array<ArrayBuffer> {
  if (!globalThis.crypto?.getRandomValues) throw new Error(NO_WEB_CRYPTO_MESSAGE);
  return globalThis.crypto.getRandomValues(new Uint8Array(length));
}

async function pbkdf2Key(secret: string, salt: Uint8Array<ArrayBuffer>, iterations: number): Promise<CryptoKey> {
  const s = subtle();
  const base = await s.importKey('raw', utf8.encode(secret), 'PBKDF2', false, ['deriveKey']);
  return s.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations },
    base,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

let metaKey: Promise<CryptoKey> | null = null;

/** Derived once per page and shared by every later call; a failed derivation is dropped so the
 *  next call tries again instead of failing for the rest of the page's life. */
export function deriveMetaKey(): Promise<CryptoKey> {
  if (!metaKey) {
    const pending = Promise.resolve().then(() =>
      pbkdf2Key(PROJECT_META_PASSPHRASE, utf8.encode(PROJECT_META_SALT), META_KEY_ITERATIONS),
    );
    metaKey = pending;
    pending.catch(() => {
      if (metaKey === pending) metaKey = null;
    });
  }
  return metaKey;
}

export function derivePasswordKey(password: string, salt: Uint8Array<ArrayBuffer>): Promise<CryptoKey> {
  return pbkdf2Key(password, salt, PASSWORD_KEY_ITERATIONS);
}

export async function encrypt(
  key: CryptoKey,
  plain: Uint8Array<ArrayBuffer>,
): Promise<{ iv: Uint8Array<ArrayBuffer>; cipher: Uint8Array }> {
  const iv = randomBytes(IV_BYTES);
  const cipher = new Uint8Array(await subtle().encrypt({ name: 'AES-GCM', iv }, key, plain));
  return { iv, cipher };
}

/** Throws when the key is wrong or the data was altered (the GCM tag does not match). */
export async function decrypt(
  key: CryptoKey,
  iv: Uint8Array<ArrayBuffer>,
  cipher: Uint8Array<ArrayBuffer>,
): Promise<Uint8Array> {
  return new Uint8Array(await subtle().decrypt({ name: 'AES-GCM', iv }, key, cipher));
}
