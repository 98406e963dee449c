// Its own file: the metadata key is cached per module instance, and these tests need a fresh one.
import { afterEach, describe, expect, it, vi } from 'vitest';
import { deriveMetaKey } from './keys';
import { wrapProjectSecurity } from './block';

afterEach(() => vi.unstubAllGlobals());

describe('metadata key', () => {
  it('tries again after a failed derivation instead of failing for the rest of the page', async () => {
    const real = globalThis.crypto;
    const failing = {
      getRandomValues: real.getRandomValues.bind(real),
      subtle: { importKey: () => Promise.reject(new Error('busy')) },
    };
    vi.stubGlobal('crypto', failing);
    await expect(deriveMetaKey()).rejects.toThrow('busy');
    vi.unstubAllGlobals();
    await expect(deriveMetaKey()).resolves.toMatchObject({ type: 'secret', extractable: false });
    // Once derived, the same key serves every later call.
    expect(await deriveMetaKey()).toBe(await deriveMetaKey());
  });

  it('names the missing facility when the page has no Web Crypto', async () => {
    vi.stubGlobal('crypto', undefined);
    await expect(wrapProjectSecurity(new Uint8Array(0), 'pw')).rejects.toThrow(
      'Web Crypto is unavailable in this environment',
    );
  });
});
