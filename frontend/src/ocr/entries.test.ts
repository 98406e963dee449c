import { describe, expect, it } from 'vitest';
import {
  admittedEntry,
  appliedTile,
  cancelledEntry,
  doneEntry,
  erroredEntry,
  readingProgressOf,
  readyEntry,
  startedEntry,
  tilePercent,
  type OcrEntry,
} from './entries';

const word = { id: 'w', text: 'word', confidence: 0.9, rect: { x: 0, y: 0, width: 5, height: 5 }, points: [] };
const ready: OcrEntry = readyEntry({
  ...admittedEntry('k', 'f1', { imageWidth: 100, imageHeight: 50 }, undefined, false),
  regions: [word],
  progressPercent: 100,
});

describe('entry transitions', () => {
  it('admits with the given size, else the previous one, and empty regions unless extending', () => {
    expect(admittedEntry('k', 'f2', {}, ready, false)).toMatchObject({
      imageWidth: 100,
      imageHeight: 50,
      regions: [],
      status: 'loading',
    });
    expect(admittedEntry('k', 'f1', {}, ready, true).regions).toEqual([word]);
    expect(admittedEntry('k', 'f1', {}, undefined, false)).toMatchObject({ imageWidth: 0, imageHeight: 0 });
  });

  it('starts at 5 %, or 100 % with no tiles', () => {
    const e = admittedEntry('k', 'f', {}, undefined, false);
    expect(startedEntry(e, 10, 20, 3)).toMatchObject({ progressPercent: 5, tilesTotal: 3, imageWidth: 10 });
    expect(startedEntry(e, 10, 20, 0)).toMatchObject({ progressPercent: 100, tilesTotal: 0 });
  });

  it('shows the regions of every report as it comes', () => {
    const e = startedEntry(admittedEntry('k', 'f', {}, undefined, false), 10, 10, 3);
    const report = { regions: [word], width: 10, height: 10, completed: 1, total: 3, lastTile: false };
    expect(appliedTile(e, report)).toMatchObject({ regions: [word], progressPercent: 33, tilesCompleted: 1 });
    // Early lines of the next tile count no further tile: the card stays where it was.
    expect(appliedTile(appliedTile(e, report), { ...report, completed: 0 })).toMatchObject({ progressPercent: 33 });
    expect(appliedTile(e, { ...report, completed: 3, lastTile: true })).toMatchObject({
      regions: [word],
      progressPercent: 100,
    });
  });

  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [5, 3, 100],
  ])('%i of %i tiles is %i %', (c, t, p) => {
    expect(tilePercent(c, t)).toBe(p);
  });

  it('done fills the tile count; an error keeps what the entry had', () => {
    const e = startedEntry(admittedEntry('k', 'f', {}, ready, true), 10, 10, 2);
    expect(doneEntry(e)).toMatchObject({ progressPercent: 100, tilesCompleted: 2, status: 'loading' });
    expect(erroredEntry(e, 'Failed to run OCR')).toMatchObject({
      status: 'error',
      error: 'Failed to run OCR',
      regions: [word],
      tilesTotal: 2,
    });
  });

  it('a cancelled run gives back the entry before it, none, or its finished result', () => {
    const loading = admittedEntry('k', 'f2', {}, ready, false);
    expect(cancelledEntry(loading, ready, false)).toBe(ready);
    expect(cancelledEntry(loading, undefined, false)).toBeUndefined();
    expect(cancelledEntry(loading, loading, false)).toBeUndefined();
    expect(cancelledEntry(doneEntry(loading), undefined, true)?.status).toBe('ready');
  });
});

describe('reading progress', () => {
  const loading = (p: number, tiles: number): OcrEntry => ({
    ...admittedEntry('k', 'f', {}, undefined, false),
    progressPercent: p,
    tilesTotal: tiles,
  });
  it.each([
    ['nothing loading', { a: ready }, null],
    ['preparing', { a: loading(0, 0), b: ready }, { active: true, percent: 0, preparing: true, imageCount: 1 }],
    [
      'the highest of several',
      { a: loading(40, 3), b: loading(67, 3) },
      { active: true, percent: 67, preparing: false, imageCount: 2 },
    ],
  ] as const)('%s', (_, entries, expected) => {
    expect(readingProgressOf(entries)).toEqual(expected);
  });
});
