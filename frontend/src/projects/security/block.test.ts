import { describe, expect, it, vi } from 'vitest';
import { base64ToBytes, bytesToBase64 } from '../base64';
import { gunzipToText, gzipText } from '../gzip';
import { anHourAgo, inAnHour } from '../testing';
import { unwrapProjectSecurity, wrapProjectSecurity, type ProjectSecurity } from './block';
import { ExpiredError } from './errors';
import { derivePasswordKey, encrypt } from './keys';
import { PROJECT_META_PASSPHRASE, PROJECT_META_SALT } from './settings';

const PAYLOAD = '{"canvas":{"zoom":1,"panX":0,"panY":0}}';
const ask = (password: string) => vi.fn(() => password);

/** Changes one base64 character, keeping the text valid base64. */
function flipOne(text: string, at = 4): string {
  return text.slice(0, at) + (text[at] === 'A' ? 'B' : 'A') + text.slice(at + 1);
}

describe('protection block', () => {
  it('is absent without a password or expiry, and an empty password is no password', async () => {
    expect(await wrapProjectSecurity(new Uint8Array(0))).toBeUndefined();
    expect(await wrapProjectSecurity(new Uint8Array(0), '', null)).toBeUndefined();
    const expiryOnly = await wrapProjectSecurity(new Uint8Array(0), '', inAnHour());
    expect(expiryOnly && Object.keys(expiryOnly)).toEqual(['v', 'metaIv', 'metaCipher']);
  });

  it('draws fresh salts, IVs and ciphertexts for every file, even with the same password', async () => {
    const gz = await gzipText(PAYLOAD);
    const a = (await wrapProjectSecurity(gz, 'pw'))!;
    const b = (await wrapProjectSecurity(gz, 'pw'))!;
    expect(Object.keys(a)).toEqual(['v', 'metaIv', 'metaCipher', 'content']);
    expect(base64ToBytes(a.content!.salt)).toHaveLength(16);
    expect(base64ToBytes(a.content!.iv)).toHaveLength(12);
    for (const field of ['salt', 'iv', 'cipher'] as const) expect(a.content![field]).not.toBe(b.content![field]);
    expect(a.metaIv).not.toBe(b.metaIv);
  });

  it.each([
    {
      name: 'metadata of an expiry-only file',
      password: undefined,
      tamper: (s: ProjectSecurity) => ({ ...s, metaCipher: flipOne(s.metaCipher) }),
    },
    {
      name: 'metadata of a locked file',
      password: 'pw',
      tamper: (s: ProjectSecurity) => ({ ...s, metaCipher: flipOne(s.metaCipher) }),
    },
    {
      name: 'metadata IV',
      password: undefined,
      tamper: (s: ProjectSecurity) => ({ ...s, metaIv: flipOne(s.metaIv, 2) }),
    },
  ])('refuses a file whose $name was altered', async ({ password, tamper }) => {
    const block = (await wrapProjectSecurity(await gzipText(PAYLOAD), password, inAnHour()))!;
    await expect(unwrapProjectSecurity(tamper(block), gunzipToText, ask('pw'))).rejects.toThrow();
  });

  it('takes altered content for a wrong password and keeps asking', async () => {
    const block = (await wrapProjectSecurity(await gzipText(PAYLOAD), 'pw'))!;
    const tampered = { ...block, content: { ...block.content!, cipher: flipOne(block.content!.cipher, 10) } };
    const requestPassword = vi.fn((attempt: number) => (attempt < 2 ? 'pw' : null));
    await expect(unwrapProjectSecurity(tampered, gunzipToText, requestPassword)).rejects.toMatchObject({
      name: 'PasswordCancelledError',
    });
    expect(requestPassword).toHaveBeenCalledTimes(3);
  });

  it('opens the older form whose content decrypts straight to the gzip payload', async () => {
    const block = (await wrapProjectSecurity(new Uint8Array(0), undefined, inAnHour()))!;
    const salt = crypto.getRandomValues(new Uint8Array(16));
    const sealed = await encrypt(
      await derivePasswordKey('pw', salt),
      (await gzipText(PAYLOAD)) as Uint8Array<ArrayBuffer>,
    );
    const legacy: ProjectSecurity = {
      ...block,
      content: { salt: bytesToBase64(salt), iv: bytesToBase64(sealed.iv), cipher: bytesToBase64(sealed.cipher) },
    };
    expect(await unwrapProjectSecurity(legacy, gunzipToText, ask('pw'))).toBe(PAYLOAD);
  });

  it('checks the expiry inside the locked record too, so a swapped-in metadata block does not reopen a file', async () => {
    const expired = (await wrapProjectSecurity(await gzipText(PAYLOAD), 'pw', anHourAgo()))!;
    const fresh = (await wrapProjectSecurity(new Uint8Array(0), undefined, inAnHour()))!;
    const forged = { ...expired, metaIv: fresh.metaIv, metaCipher: fresh.metaCipher };
    const requestPassword = ask('pw');
    await expect(unwrapProjectSecurity(forged, gunzipToText, requestPassword)).rejects.toBeInstanceOf(ExpiredError);
    expect(requestPassword).toHaveBeenCalledOnce();
  });

  it('returns null for a file whose payload is in the clear', async () => {
    expect(await unwrapProjectSecurity(undefined, gunzipToText)).toBeNull();
    const block = await wrapProjectSecurity(new Uint8Array(0), undefined, inAnHour());
    expect(await unwrapProjectSecurity(block, gunzipToText)).toBeNull();
  });
});

describe('metadata key material', () => {
  it("keeps its fixed lengths: every build must read every other build's files", () => {
    expect(PROJECT_META_PASSPHRASE).toMatch(/^[\x20-\x7e]{63}$/);
    expect(PROJECT_META_SALT).toMatch(/^[\x20-\x7e]{28}$/);
  });
});
