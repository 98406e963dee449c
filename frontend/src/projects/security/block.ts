// The protection block of a project file: an expiry any copy of the app can read, and content
// only the password opens.
import { base64ToBytes, bytesToBase64 } from '../base64';
import { ExpiredError, PasswordCancelledError } from './errors';
import { decrypt, deriveMetaKey, derivePasswordKey, encrypt, randomBytes } from './keys';
import { SALT_BYTES } from './settings';

export interface ProjectSecurity {
  v: 1;
  metaIv: string;
  metaCipher: string;
  content?: { salt: string; iv: string; cipher: string };
}

/** Attempt 0 is the first ask; a wrong password asks again with the next number. Null cancels. */
export type RequestPassword = (attempt: number) => Promise<string | null | undefined> | string | null | undefined;

interface Metadata {
  locked: boolean;
  expiresAt: string | null;
}

const utf8 = new TextEncoder();
const text = new TextDecoder();

function isPast(iso: string | null | undefined): iso is string {
  return typeof iso === 'string' && iso !== '' && Date.now() > Date.parse(iso);
}

/** Nothing when there is neither a password nor an expiry: such a file has no block at all. */
export async function wrapProjectSecurity(
  payloadGzip: Uint8Array,
  password?: string | null,
  expiresAt?: string | null,
): Promise<ProjectSecurity | undefined> {
  const locked = typeof password === 'string' && password !== '';
  const expiry = expiresAt || null;
  if (!locked && !expiry) return undefined;

  const meta: Metadata = { locked, expiresAt: expiry };
  const sealedMeta = await encrypt(await deriveMetaKey(), utf8.encode(JSON.stringify(meta)));
  const block: ProjectSecurity = {
    v: 1,
    metaIv: bytesToBase64(sealedMeta.iv),
    metaCipher: bytesToBase64(sealedMeta.cipher),
  };
  if (locked) {
    const inner = { v: 2, expiresAt: expiry, gz: bytesToBase64(payloadGzip) };
    const salt = randomBytes(SALT_BYTES);
    const sealed = await encrypt(await derivePasswordKey(password, salt), utf8.encode(JSON.stringify(inner)));
    block.content = { salt: bytesToBase64(salt), iv: bytesToBase64(sealed.iv), cipher: bytesToBase64(sealed.cipher) };
  }
  return block;
}

/** Returns the hidden payload's text, or null when the envelope's own members are the payload. */
export async function unwrapProjectSecurity(
  security: ProjectSecurity | null | undefined,
  gunzip: (bytes: Uint8Array) => Promise<string> | string,
  requestPassword?: RequestPassword,
): Promise<string | null> {
  if (!security) return null;

  const metaPlain = await decrypt(
    await deriveMetaKey(),
    base64ToBytes(security.metaIv),
    base64ToBytes(security.metaCipher),
  );
  const meta = JSON.parse(text.decode(metaPlain)) as Partial<Metadata> | null;
  if (meta && isPast(meta.expiresAt)) throw new ExpiredError(meta.expiresAt);

  const content = security.content;
  if (!content) return null;
  if (!requestPassword) throw new PasswordCancelledError();

  const salt = base64ToBytes(content.salt);
  const iv = base64ToBytes(content.iv);
  const cipher = base64ToBytes(content.cipher);
  for (let attempt = 0; ; attempt++) {
    const password = await requestPassword(attempt);
    if (password === null || password === undefined) throw new PasswordCancelledError();
    let plain: Uint8Array;
    try {
      plain = await decrypt(await derivePasswordKey(password, salt), iv, cipher);
    } catch {
      continue;
    }
    const inner = parseInner(plain);
    if (!inner) return gunzip(plain);
    if (isPast(inner.expiresAt)) throw new ExpiredError(inner.expiresAt);
    return gunzip(base64ToBytes(inner.gz));
  }
}

/** The current inner record, or null for the older form whose plain bytes are the gzip payload. */
function parseInner(plain: Uint8Array): { expiresAt: string | null; gz: string } | null {
  let value: unknown;
  try {
    value = JSON.parse(text.decode(plain));
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) return null;
  const rec = value as Record<string, unknown>;
  if (rec.v !== 2 || !('expiresAt' in rec) || typeof rec.gz !== 'string') return null;
  return { expiresAt: typeof rec.expiresAt === 'string' ? rec.expiresAt : null, gz: rec.gz };
}
