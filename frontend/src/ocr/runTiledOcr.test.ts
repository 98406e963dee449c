import { describe, expect, it } from 'vitest';
import { readTilesInTurn } from './runTiledOcr';
import type { EncodedOcrTile, OcrResponse } from './types';

interface Held<T> {
  promise: Promise<T>;
  ok(value: T): void;
  fail(error: unknown): void;
}

function held<T>(): Held<T> {
  let ok!: (value: T) => void;
  let fail!: (error: unknown) => void;
  const promise = new Promise<T>((a, b) => {
    ok = a;
    fail = b;
  });
  return { promise, ok, fail };
}

const settle = () => new Promise<void>((ok) => setTimeout(ok, 0));
const encodedOf = (tile: string): EncodedOcrTile => ({ dataUrl: tile, nativeScaleX: 1, nativeScaleY: 1 });
const answer: OcrResponse = { imageWidth: 0, imageHeight: 0, regions: [] };

/** A reader whose encodings and calls the test answers one at a time, logging every step. */
function fakeReader(cancelled = () => false) {
  const log: string[] = [];
  const encodings = new Map<string, Held<EncodedOcrTile>>();
  const calls = new Map<string, Held<OcrResponse>>();
  let inFlight = 0;
  let mostInFlight = 0;
  return {
    log,
    encodings,
    calls,
    mostInFlight: () => mostInFlight,
    reader: {
      encode(tile: string) {
        log.push(`encode ${tile}`);
        const h = held<EncodedOcrTile>();
        encodings.set(tile, h);
        return h.promise;
      },
      async read(encoded: EncodedOcrTile) {
        log.push(`read ${encoded.dataUrl}`);
        inFlight++;
        mostInFlight = Math.max(mostInFlight, inFlight);
        const h = held<OcrResponse>();
        calls.set(encoded.dataUrl, h);
        try {
          return await h.promise;
        } finally {
          inFlight--;
        }
      },
      yieldToDrawing: async () => {
        log.push('frames');
      },
      check() {
        if (cancelled()) throw new Error('cancelled');
      },
      onTile(tile: string) {
        log.push(`done ${tile}`);
      },
    },
  };
}

describe('reading tiles in turn', () => {
  it('encodes the next tile while the back end reads the current one, one call at a time', async () => {
    const f = fakeReader();
    const run = readTilesInTurn(['a', 'b', 'c'], f.reader);
    await settle();
    expect(f.log).toEqual(['encode a']);
    f.encodings.get('a')!.ok(encodedOf('a'));
    await settle();
    // The call for a is out and b is being encoded beside it.
    expect(f.log).toEqual(['encode a', 'read a', 'encode b']);
    f.encodings.get('b')!.ok(encodedOf('b'));
    await settle();
    expect(f.calls.has('b')).toBe(false);
    f.calls.get('a')!.ok(answer);
    await settle();
    expect(f.log.slice(3)).toEqual(['done a', 'frames', 'read b', 'encode c']);
    f.encodings.get('c')!.ok(encodedOf('c'));
    f.calls.get('b')!.ok(answer);
    await settle();
    f.calls.get('c')!.ok(answer);
    await run;
    expect(f.log.slice(-4)).toEqual(['done b', 'frames', 'read c', 'done c']);
    expect(f.mostInFlight()).toBe(1);
  });

  it('an encoding that fails ahead of its turn fails the run only after the tile before it is reported', async () => {
    const f = fakeReader();
    const run = readTilesInTurn(['a', 'b'], f.reader);
    const outcome = run.then(
      () => 'ok',
      (e: Error) => e.message,
    );
    await settle();
    f.encodings.get('a')!.ok(encodedOf('a'));
    await settle();
    f.encodings.get('b')!.fail(new Error('Failed to encode OCR tile blob'));
    await settle();
    expect(f.log).not.toContain('done a');
    f.calls.get('a')!.ok(answer);
    expect(await outcome).toBe('Failed to encode OCR tile blob');
    expect(f.log).toContain('done a');
    expect(f.log).not.toContain('read b');
  });

  it('a cancelled run stops at its next check; an encoding left behind that fails goes nowhere', async () => {
    let cancelled = false;
    const f = fakeReader(() => cancelled);
    const unhandled: unknown[] = [];
    const onUnhandled = (e: unknown) => unhandled.push(e);
    process.on('unhandledRejection', onUnhandled);
    try {
      const outcome = readTilesInTurn(['a', 'b', 'c'], f.reader).then(
        () => 'ok',
        (e: Error) => e.message,
      );
      await settle();
      f.encodings.get('a')!.ok(encodedOf('a'));
      await settle();
      cancelled = true;
      f.calls.get('a')!.ok(answer);
      expect(await outcome).toBe('cancelled');
      f.encodings.get('b')!.fail(new Error('late'));
      await settle();
      await settle();
      expect(f.log).not.toContain('done a');
      expect(f.log).not.toContain('encode c');
      expect(unhandled).toEqual([]);
    } finally {
      process.off('unhandledRejection', onUnhandled);
    }
  });

  it('no tiles: nothing is encoded or read', async () => {
    const f = fakeReader();
    await readTilesInTurn([], f.reader);
    expect(f.log).toEqual([]);
  });
});
