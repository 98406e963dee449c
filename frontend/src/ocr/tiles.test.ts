import { describe, expect, it } from 'vitest';
import {
  buildOcrTiles,
  encodedTileSize,
  joinRegionTexts,
  mapTileRegions,
  mergeOcrRegions,
  regionIoU,
  selectOcrTiles,
} from './tiles';
import type { OcrRegion } from './types';

const region = (text: string, x: number, y: number, w: number, h: number, confidence = 0.9, id = text): OcrRegion => ({
  id,
  text,
  confidence,
  rect: { x, y, width: w, height: h },
  points: [],
});

describe('tiles of an image', () => {
  it.each([
    ['959 square', 959, 959, ['tile-0-0 959x959']],
    ['960 x 800', 960, 800, ['tile-0-0 960x800']],
    ['1216 square', 1216, 1216, ['tile-0-0 1216x1216']],
    ['1217 x 500', 1217, 500, ['tile-0-0 1217x500', 'tile-1216-0 1x500']],
    ['1300 x 1000', 1300, 1000, ['tile-0-0 1280x1000', 'tile-1216-0 84x1000']],
    ['no width', 0, 500, []],
    ['negative height', 500, -1, []],
  ])('%s', (_, w, h, expected) => {
    expect(buildOcrTiles(w, h).map((t) => `${t.id} ${t.width}x${t.height}`)).toEqual(expected);
  });

  it('cuts a 4K image into 8 tiles row by row, each starting 1216 px after the last', () => {
    const tiles = buildOcrTiles(3840, 2160);
    expect(tiles.map((t) => t.id)).toEqual([
      'tile-0-0',
      'tile-1216-0',
      'tile-2432-0',
      'tile-3648-0',
      'tile-0-1216',
      'tile-1216-1216',
      'tile-2432-1216',
      'tile-3648-1216',
    ]);
    expect(tiles[3]).toMatchObject({ width: 192, height: 1280 });
    expect(tiles[7]).toMatchObject({ width: 192, height: 944 });
  });
});

describe('choosing tiles', () => {
  const tiles = buildOcrTiles(3840, 2160);
  const ids = (list: { id: string }[]) => list.map((t) => t.id);

  it.each([
    [
      'no viewport takes the first tiles in building order',
      null,
      'viewport',
      3,
      ['tile-0-0', 'tile-1216-0', 'tile-2432-0'],
    ],
    [
      'a viewport keeps only touching tiles, nearest centre first',
      { x: 2450, y: 1250, width: 200, height: 100 },
      'viewport',
      3,
      ['tile-2432-1216', 'tile-1216-1216', 'tile-2432-0'],
    ],
    [
      'a tile touching the viewport at an edge counts',
      { x: 1280, y: 0, width: 10, height: 10 },
      'viewport',
      4,
      ['tile-1216-0', 'tile-0-0'],
    ],
    ['a viewport outside every tile gives none', { x: 5000, y: 5000, width: 10, height: 10 }, 'viewport', 4, []],
    [
      'full coverage takes every tile, touching ones first',
      { x: 3700, y: 2000, width: 100, height: 100 },
      'full',
      1,
      [
        'tile-3648-1216',
        'tile-2432-1216',
        'tile-3648-0',
        'tile-2432-0',
        'tile-1216-1216',
        'tile-1216-0',
        'tile-0-1216',
        'tile-0-0',
      ],
    ],
    [
      'a viewport without area is no viewport',
      { x: 3700, y: 2000, width: 0, height: 100 },
      'viewport',
      2,
      ['tile-0-0', 'tile-1216-0'],
    ],
  ] as const)('%s', (_, viewport, coverage, limit, expected) => {
    expect(ids(selectOcrTiles(tiles, viewport, coverage, limit))).toEqual(expected);
  });
});

describe('encoding and mapping back', () => {
  it.each([
    [
      { width: 1280, height: 84 },
      { width: 640, height: 42 },
    ],
    [
      { width: 500, height: 300 },
      { width: 500, height: 300 },
    ],
    [
      { width: 1, height: 1280 },
      { width: 1, height: 640 },
    ],
    [
      { width: 640, height: 640 },
      { width: 640, height: 640 },
    ],
  ])('a %o tile is sent at %o', (tile, size) => {
    expect(encodedTileSize(tile)).toEqual(size);
  });

  it('scales rectangles and points by the native factors and shifts them by the tile origin', () => {
    const tile = { id: 'tile-1216-0', x: 1216, y: 0, width: 1280, height: 84 };
    const mapped = mapTileRegions(
      [
        {
          id: 'ocr-region-0',
          text: ' Hello ',
          confidence: 0.8,
          rect: { x: 10, y: 5, width: 100, height: 20 },
          points: [{ x: 10, y: 5 }],
        },
        { id: 'ocr-region-3', text: 'World', confidence: 0.7, rect: { x: 0, y: 0, width: 1, height: 1 }, points: [] },
      ],
      tile,
      2,
      2,
    );
    expect(mapped).toEqual([
      {
        id: 'ocr-tile-1216-0-0',
        text: ' Hello ',
        confidence: 0.8,
        rect: { x: 1236, y: 10, width: 200, height: 40 },
        points: [{ x: 1236, y: 10 }],
      },
      {
        id: 'ocr-tile-1216-0-1',
        text: 'World',
        confidence: 0.7,
        rect: { x: 1216, y: 0, width: 2, height: 2 },
        points: [],
      },
    ]);
  });
});

describe('merging the tiles', () => {
  it.each([
    ['no overlap', { x: 0, y: 0, width: 10, height: 10 }, { x: 10, y: 0, width: 10, height: 10 }, 0],
    ['same box', { x: 0, y: 0, width: 10, height: 10 }, { x: 0, y: 0, width: 10, height: 10 }, 1],
    ['half over', { x: 0, y: 0, width: 10, height: 10 }, { x: 5, y: 0, width: 10, height: 10 }, 50 / 150],
    ['zero-area boxes', { x: 0, y: 0, width: 0, height: 0 }, { x: 0, y: 0, width: 0, height: 0 }, 0],
  ])('IoU, %s', (_, a, b, iou) => {
    expect(regionIoU(a, b)).toBeCloseTo(iou, 9);
  });

  it.each([
    [
      'the more confident twin replaces the earlier in place',
      [region('Total', 0, 0, 100, 20, 0.6, 'a'), region('x', 0, 50, 5, 5, 0.5, 'x')],
      [region('Total ', 2, 0, 100, 20, 0.9, 'b')],
      ['b', 'x'],
    ],
    [
      'equal confidence keeps the first',
      [region('Total', 0, 0, 100, 20, 0.9, 'a')],
      [region('Total', 2, 0, 100, 20, 0.9, 'b')],
      ['a'],
    ],
    [
      'a less confident twin is dropped',
      [region('Total', 0, 0, 100, 20, 0.9, 'a')],
      [region('Total', 2, 0, 100, 20, 0.5, 'b')],
      ['a'],
    ],
    [
      'the same text with IoU 0.4 or less stays twice',
      [region('Total', 0, 0, 100, 20, 0.9, 'a')],
      [region('Total', 0, 0, 40, 20, 0.99, 'b')],
      ['a', 'b'],
    ],
    [
      'other text at the same place stays',
      [region('Total', 0, 0, 100, 20, 0.9, 'a')],
      [region('Totals', 0, 0, 100, 20, 0.9, 'b')],
      ['a', 'b'],
    ],
    ['text of spaces only is dropped', [], [region('   ', 0, 0, 100, 20, 0.9, 'b')], []],
  ])('%s', (_, accumulated, incoming, ids) => {
    const merged = mergeOcrRegions(accumulated, incoming);
    expect(merged.map((r) => r.id)).toEqual(ids);
  });

  it('keeps text untrimmed', () => {
    expect(mergeOcrRegions([], [region('  padded ', 0, 0, 5, 5)])[0].text).toBe('  padded ');
  });
});

describe('all the text of an image', () => {
  it('reads lines top to bottom and the parts of a line left to right', () => {
    const text = joinRegionTexts([
      region('second', 0, 40, 50, 20),
      region('world', 120, 2, 50, 20),
      region('hello', 0, 0, 50, 20),
      region('  ', 0, 80, 50, 20),
    ]);
    expect(text).toBe('hello world\nsecond');
  });
});
