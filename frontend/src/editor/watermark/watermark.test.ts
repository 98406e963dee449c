import { afterEach, describe, expect, it, vi } from 'vitest';
import { drawWatermark, watermarkTile } from './draw';
import {
  DEFAULT_WATERMARK_SETTINGS,
  DEFAULT_WHITEBOARD_WATERMARK_SETTINGS,
  mergeWatermarkSettings,
  WATERMARK_STORAGE_KEY,
  WATERMARK_TEXT_MAX_LENGTH,
  type WatermarkSettings,
} from './settings';
import { loadWatermarkSettings, saveWatermarkSettings, type SettingsStorage } from './storage';

/** A context that counts the copies drawn and gives every text a width per character. */
function countingContext(charWidth: number) {
  let copies = 0;
  const anchors: { x: number; y: number }[] = [];
  let at = { x: 0, y: 0 };
  const ctx = {
    font: '',
    fillStyle: '' as unknown,
    globalAlpha: 1,
    textAlign: 'start',
    textBaseline: 'alphabetic',
    save: () => {},
    restore: () => {},
    measureText: (t: string) => ({ width: t.length * charWidth }),
    fillText: () => {
      copies++;
      anchors.push(at);
      if (copies > 5_000_000) throw new Error('runaway grid');
    },
    getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }),
    setTransform: () => {
      at = { x: 0, y: 0 };
    },
    translate: (x: number, y: number) => {
      at = { x, y };
    },
    rotate: () => {},
    fills: [] as { pattern: unknown; rect: number[] }[],
    createPattern: (tile: unknown) => ({
      tile,
      transform: null as unknown,
      setTransform(m: unknown) {
        this.transform = m;
      },
    }),
    fillRect(...rect: number[]) {
      this.fills.push({ pattern: this.fillStyle, rect });
    },
  };
  return { ctx, copies: () => copies, anchors };
}

/** The pattern's tile is a canvas whose context counts with the main one. */
function withTiles(tileCtx: unknown) {
  const tiles: { width: number; height: number }[] = [];
  class FakeOffscreenCanvas {
    constructor(
      readonly width: number,
      readonly height: number,
    ) {
      tiles.push(this);
    }
    getContext() {
      return tileCtx;
    }
  }
  vi.stubGlobal('OffscreenCanvas', FakeOffscreenCanvas);
  return tiles;
}

const settings = (over: Record<string, unknown>): WatermarkSettings =>
  ({ ...DEFAULT_WATERMARK_SETTINGS, ...over }) as WatermarkSettings;

describe('drawWatermark', () => {
  afterEach(() => vi.unstubAllGlobals());

  // Settings arrive unchecked from storage and project files; every one of these must end.
  it.each([
    ['size 0, no spacing', { size: 0, horizontalSpacing: 0, verticalSpacing: 0 }],
    ['negative spacing', { horizontalSpacing: -500, verticalSpacing: -500 }],
    ['spacing as text', { horizontalSpacing: '-1e9', verticalSpacing: 'x' }],
    ['NaN and Infinity', { size: Number.NaN, horizontalSpacing: Infinity, verticalSpacing: -Infinity }],
    ['null fields', { size: null, horizontalSpacing: null, rotation: null, opacity: null }],
    ['a million characters', { text: 'W'.repeat(1_000_000), size: 8, horizontalSpacing: 0, rotation: 30 }],
    [
      'a dot turned 30 degrees, no spacing',
      { text: '.', size: 8, horizontalSpacing: 0, verticalSpacing: 0, rotation: 30 },
    ],
  ])('ends with a bounded amount of drawing for hostile settings: %s', (_name, over) => {
    const { ctx, copies } = countingContext(1);
    const tiles = withTiles(ctx);
    drawWatermark(ctx as unknown as CanvasRenderingContext2D, 7680, 4320, settings(over));
    expect(copies()).toBeGreaterThan(0);
    expect(copies()).toBeLessThan(20_000);
    expect(tiles.length).toBeLessThanOrEqual(1);
    for (const tile of tiles) expect(Math.max(tile.width, tile.height)).toBeLessThanOrEqual(8192);
    if (tiles.length) expect(ctx.fills.map((f) => f.rect)).toEqual([[0, 0, 7680, 4320]]);
  });

  it.each(['', '   ', '\t\n'])('paints nothing for the blank text %j', (text) => {
    const { ctx, copies } = countingContext(10);
    withTiles(ctx);
    drawWatermark(ctx as unknown as CanvasRenderingContext2D, 400, 300, settings({ text }));
    expect(copies()).toBe(0);
    expect(ctx.fills).toEqual([]);
  });

  it('draws nothing for text that measures no width, however dense the grid', () => {
    const { ctx, copies } = countingContext(0);
    withTiles(ctx);
    drawWatermark(
      ctx as unknown as CanvasRenderingContext2D,
      400,
      300,
      settings({ text: '\u200b', size: 0, horizontalSpacing: 0, verticalSpacing: 0 }),
    );
    expect(copies()).toBe(0);
  });

  it('draws the copies of a sparse grid one by one, from a diagonal before the area to its edges', () => {
    const { ctx, anchors } = countingContext(10);
    const xs: number[] = [];
    const ys: number[] = [];
    (ctx as unknown as { fillText: (t: string, x: number, y: number) => void }).fillText = (_t, x, y) => {
      xs.push(x);
      ys.push(y);
    };
    drawWatermark(
      ctx as unknown as CanvasRenderingContext2D,
      300,
      400,
      settings({ text: 'ab', size: 20, horizontalSpacing: 30, verticalSpacing: 30 }),
    );
    expect(anchors).toEqual([]);
    // Diagonal 500; steps 50 across and 50 down; a copy reaches about 15 from its anchor.
    const onGrid = (v: number) => Math.abs(((v + 500) / 50) % 1) < 1e-9;
    expect(xs.every(onGrid) && ys.every(onGrid)).toBe(true);
    expect(Math.min(...xs)).toBeLessThanOrEqual(-15);
    expect(Math.min(...ys)).toBeLessThanOrEqual(-15);
    expect(Math.max(...xs)).toBeGreaterThanOrEqual(300);
    expect(Math.max(...ys)).toBeGreaterThanOrEqual(400);
  });

  it('repeats one tile of a dense grid with the grid steps from a diagonal before the area', () => {
    const { ctx, anchors } = countingContext(10);
    const tiles = withTiles(ctx);
    drawWatermark(
      ctx as unknown as CanvasRenderingContext2D,
      30_000,
      40_000,
      settings({ text: 'ab', size: 20, horizontalSpacing: 30, verticalSpacing: 30, rotation: 30 }),
    );
    // Steps 50 across and 50 down; diagonal 50,000; a copy reaches about 15 from its anchor, so
    // the tile holds its own two periods each way and one neighbour on every side.
    expect(tiles).toHaveLength(1);
    const pattern = ctx.fills[0].pattern as { transform: DOMMatrix2DInit };
    const { a, d, e, f } = pattern.transform as Required<DOMMatrix2DInit>;
    expect([e, f]).toEqual([-50_000, -50_000]);
    expect(a * tiles[0].width).toBeCloseTo(100, 9);
    expect(d * tiles[0].height).toBeCloseTo(100, 9);
    const xs = [...new Set(anchors.map((p) => p.x))].sort((p, q) => p - q);
    expect(xs).toEqual([-50, 0, 50, 100]);
  });
});

describe('watermarkTile', () => {
  it('draws the tile at the device scale, within the tile cap', () => {
    const sharp = watermarkTile(100, { size: 24, horizontalSpacing: 150, verticalSpacing: 100 }, 2, 2);
    expect([sharp.width, sharp.height]).toEqual([500, 248]);
    const long = watermarkTile(20_000, { size: 72, horizontalSpacing: 300, verticalSpacing: 300 }, 2, 2);
    expect(long.width).toBeLessThanOrEqual(8192);
    expect(long.periodsX * long.stepX).toBe(20_300);
  });
});

describe('watermark settings from outside', () => {
  it('cuts a stored or imported text to the dialog limit', () => {
    const merged = mergeWatermarkSettings({ text: 'x'.repeat(1_000_000) }, DEFAULT_WATERMARK_SETTINGS);
    expect(merged.text).toHaveLength(WATERMARK_TEXT_MAX_LENGTH);
  });

  it('clamps numbers into the dialog ranges and keeps defaults for wrong types', () => {
    const merged = mergeWatermarkSettings(
      {
        text: 42,
        size: 0,
        rotation: 720,
        horizontalSpacing: -3,
        verticalSpacing: 9999,
        opacity: -10,
        enabled: 'yes',
        font: 'Georgia',
      },
      DEFAULT_WATERMARK_SETTINGS,
    );
    expect(merged).toEqual({
      ...DEFAULT_WATERMARK_SETTINGS,
      font: 'Georgia',
      size: 8,
      rotation: 180,
      horizontalSpacing: 0,
      verticalSpacing: 300,
      opacity: 0,
    });
  });

  function memoryStorage(initial: Record<string, string> = {}): SettingsStorage & { data: Record<string, string> } {
    const data = { ...initial };
    return { data, getItem: (k) => data[k] ?? null, setItem: (k, v) => void (data[k] = v) };
  }

  it.each([
    ['editor', DEFAULT_WATERMARK_SETTINGS],
    ['whiteboard', DEFAULT_WHITEBOARD_WATERMARK_SETTINGS],
  ] as const)('lays stored fields over the %s defaults', (_name, defaults) => {
    const storage = memoryStorage({ [WATERMARK_STORAGE_KEY]: JSON.stringify({ text: 'Draft', size: 30 }) });
    expect(loadWatermarkSettings(storage, defaults)).toEqual({ ...defaults, text: 'Draft', size: 30 });
  });

  it('falls back to the defaults on unreadable storage and logs why', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const broken = memoryStorage({ [WATERMARK_STORAGE_KEY]: '{not json' });
    expect(loadWatermarkSettings(broken, DEFAULT_WHITEBOARD_WATERMARK_SETTINGS)).toEqual(
      DEFAULT_WHITEBOARD_WATERMARK_SETTINGS,
    );
    const refusing: SettingsStorage = {
      getItem: () => {
        throw new Error('denied');
      },
      setItem: () => {
        throw new Error('full');
      },
    };
    expect(loadWatermarkSettings(refusing, DEFAULT_WATERMARK_SETTINGS)).toEqual(DEFAULT_WATERMARK_SETTINGS);
    expect(() => saveWatermarkSettings(refusing, DEFAULT_WATERMARK_SETTINGS)).not.toThrow();
    expect(log.mock.calls.map((c) => c[0])).toEqual([
      'Failed to load watermark settings:',
      'Failed to load watermark settings:',
      'Failed to save watermark settings:',
    ]);
    log.mockRestore();
  });

  it('writes the whole record under the shared key', () => {
    const storage = memoryStorage();
    saveWatermarkSettings(storage, { ...DEFAULT_WATERMARK_SETTINGS, text: 'X' });
    expect(JSON.parse(storage.data[WATERMARK_STORAGE_KEY])).toEqual({ ...DEFAULT_WATERMARK_SETTINGS, text: 'X' });
  });
});
