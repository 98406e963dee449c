// A real bomb against the shipped cap: building and compressing 260 MiB takes seconds, so this
// runs with the slow tests only (ctest -L slow); content.test.ts covers the cap with a small one.
import { gzipSync } from 'fflate';
import { describe, expect, it } from 'vitest';
import { MAX_PROJECT_TEXT_BYTES } from './gzip';
import { PROJECT_TOO_LARGE_MESSAGE, readScreenshotProject } from '.';

describe('decompressed size at the shipped cap', () => {
  it('refuses a bomb just over it', async () => {
    const bomb = gzipSync(new Uint8Array(MAX_PROJECT_TEXT_BYTES + 4 * 1024 * 1024), { level: 1 });
    await expect(readScreenshotProject(bomb)).rejects.toThrow(PROJECT_TOO_LARGE_MESSAGE);
  }, 120_000);
});
