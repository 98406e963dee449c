import { spawnSync } from 'node:child_process';
import { gzipSync as zlibGzip } from 'node:zlib';
import { gzipSync, strToU8 } from 'fflate';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { gunzipBytes, gunzipToText, gzipText, ProjectTooLargeError, type GzipEngine } from './gzip';

// Varied enough that a cut lands inside the compressed data.
const TEXT = JSON.stringify({
  format: 'halvorne',
  note: 'ünïcode ✓',
  points: Array.from({ length: 4000 }, (_, i) => (i * 7919) % 10007),
});
const whole = gzipSync(strToU8(TEXT));

describe.each<GzipEngine>(['native', 'script'])('gzip through %s streams', (streams) => {
  it('writes what gzip -dc reads', async () => {
    const run = spawnSync('gzip', ['-dc'], { input: await gzipText(TEXT, streams) });
    expect(run.status).toBe(0);
    expect(run.stdout.toString('utf8')).toBe(TEXT);
  });

  it('reads what the other kind of stream writes', async () => {
    const other = streams === 'native' ? 'script' : 'native';
    expect(await gunzipToText(await gzipText(TEXT, other), undefined, streams)).toBe(TEXT);
  });

  it('reads what gzip writes', async () => {
    const run = spawnSync('gzip', ['-c', '-9'], { input: Buffer.from(TEXT, 'utf8') });
    expect(run.status).toBe(0);
    expect(await gunzipToText(new Uint8Array(run.stdout), undefined, streams)).toBe(TEXT);
  });

  it('stops a bomb at the cap instead of inflating all of it', async () => {
    const bomb = gzipSync(new Uint8Array(16 * 1024 * 1024));
    expect(bomb.length).toBeLessThan(32 * 1024);
    await expect(gunzipBytes(bomb, 1024 * 1024, streams)).rejects.toBeInstanceOf(ProjectTooLargeError);
    await expect(gunzipBytes(bomb, 1024 * 1024, streams)).rejects.toThrow(
      'This project is too large to open: it holds more than 256 MB of data.',
    );
  });

  it('keeps a file exactly at the cap', async () => {
    const bytes = new Uint8Array(100_000).fill(7);
    expect(await gunzipBytes(gzipSync(bytes), 100_000, streams)).toEqual(bytes);
  });

  it.each([
    { name: 'empty', bytes: new Uint8Array(0) },
    { name: 'plain JSON', bytes: strToU8('{"format":"halvorne"}') },
    { name: 'cut in the compressed data', bytes: whole.subarray(0, whole.length >> 1) },
    { name: 'cut before the trailer', bytes: whole.subarray(0, whole.length - 8) },
    { name: 'cut inside the trailer', bytes: whole.subarray(0, whole.length - 2) },
    { name: 'invalid UTF-8 inside', bytes: gzipSync(new Uint8Array([0x7b, 0xff, 0xfe, 0x7d])) },
  ])('rejects $name data', async ({ bytes }) => {
    await expect(gunzipToText(bytes, undefined, streams)).rejects.toThrow();
  });
});

describe('the platform inflater', () => {
  afterEach(() => {
    vi.unstubAllGlobals();
  });

  it('is fed small slices, so a bomb stops after a few of them', async () => {
    const Native = globalThis.DecompressionStream;
    const fed: number[] = [];
    class Watched {
      readonly readable: ReadableStream<Uint8Array>;
      readonly writable: WritableStream<Uint8Array>;
      constructor(format: CompressionFormat) {
        const inner = new Native(format);
        this.readable = inner.readable;
        const innerWriter = inner.writable.getWriter();
        this.writable = new WritableStream<Uint8Array>({
          write: async (chunk) => {
            fed.push(chunk.length);
            await innerWriter.write(chunk as Uint8Array<ArrayBuffer>);
          },
          close: () => innerWriter.close(),
          abort: (reason) => innerWriter.abort(reason),
        });
      }
    }
    vi.stubGlobal('DecompressionStream', Watched);
    // 64 MiB of zeros in about 64 KB.
    const bomb = new Uint8Array(zlibGzip(new Uint8Array(64 * 1024 * 1024)));
    await expect(gunzipBytes(bomb, 8 * 1024 * 1024, 'native')).rejects.toBeInstanceOf(ProjectTooLargeError);
    expect(Math.max(...fed)).toBeLessThanOrEqual(16 * 1024);
    // Each slice inflates to at most about 16 MiB: the cap is reached within a few slices.
    expect(fed.length).toBeLessThan(8);
  });
});
