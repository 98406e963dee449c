import { describe, expect, it, vi } from 'vitest';
import { drawWatermark } from './draw';
import {
  DEFAULT_WATERMARK_SETTINGS,
  DEFAULT_WHITEBOARD_WATERMARK_SETTINGS,
  mergeWatermarkSettings,
  WATERMARK_STORAGE_KEY,
  type WatermarkSettings,
} from './settings';
import { loadWatermarkSettings, saveWatermarkSettings, type SettingsStorage } from './storage';

/** A context that counts the copies drawn and gives every text a width per character. */
function countingContext(charWidth: number) {
  let copies = 0;
  const ctx = {
    font: '',
    fillStyle: '',
    globalAlpha: 1,
    textAlign: 'start',
    textBaseline: 'alphabetic',
    save: () => {},
    restore: () => {},
    measureText: (t: string) => ({ width: t.length * charWidth }),
    fillText: () => {
      copies++;
      if (copies > 5_000_000) throw new Error('runaway grid');
    },
    getTransform: () => ({}),
    setTransform: () => {},
    translate: () => {},
    rotate: () => {},
  };
  return { ctx: ctx as unknown as CanvasRenderingContext2D, copies: () => copies };
}

const settings = (over: Record<string, unknown>): WatermarkSettings =>
  ({ ...DEFAULT_WATERMARK_SETTINGS, ...over }) as WatermarkSettings;

describe('drawWatermark', () => {
  // Settings arrive unchecked from storage and project files; every one of these must end.
  it.each([
    ['size 0, no spacing', { size: 0, horizontalSpacing: 0, verticalSpacing: 0 }],
    ['negative spacing', { horizontalSpacing: -500, verticalSpacing: -500 }],
    ['spacing as text', { horizontalSpacing: '-1e9', verticalSpacing: 'x' }],
    ['NaN and Infinity', { size: Number.NaN, horizontalSpacing: Infinity, verticalSpacing: -Infinity }],
    ['null fields', { size: null, horizontalSpacing: null, rotation: null, opacity: null }],
  ])('ends for hostile settings: %s', (_name, over) => {
    const { ctx, copies } = countingContext(1);
    drawWatermark(ctx, 400, 300, settings(over));
    expect(copies()).toBeGreaterThan(0);
    expect(copies()).toBeLessThan(5_000_000);
  });

  it.each(['', '   ', '\t\n'])('paints nothing for the blank text %j', (text) => {
    const { ctx, copies } = countingContext(10);
    drawWatermark(ctx, 400, 300, settings({ text }));
    expect(copies()).toBe(0);
  });

  it('draws nothing for text that measures no width, however dense the grid', () => {
    const { ctx, copies } = countingContext(0);
    drawWatermark(ctx, 400, 300, settings({ text: '\u200b', size: 0, horizontalSpacing: 0, verticalSpacing: 0 }));
    expect(copies()).toBe(0);
  });

  it('lays the grid from a diagonal before the area and covers it to the edges', () => {
    const { ctx } = countingContext(10);
    const xs: number[] = [];
    const ys: number[] = [];
    (ctx as unknown as { fillText: (t: string, x: number, y: number) => void }).fillText = (_t, x, y) => {
      xs.push(x);
      ys.push(y);
    };
    drawWatermark(ctx, 300, 400, settings({ text: 'ab', size: 20, horizontalSpacing: 30, verticalSpacing: 30 }));
    // Diagonal 500; steps 50 across and 50 down; a copy reaches about 15 from its anchor.
    const onGrid = (v: number) => Math.abs(((v + 500) / 50) % 1) < 1e-9;
    expect(xs.every(onGrid) && ys.every(onGrid)).toBe(true);
    expect(Math.min(...xs)).toBeLessThanOrEqual(-15);
    expect(Math.min(...ys)).toBeLessThanOrEqual(-15);
    expect(Math.max(...xs)).toBeGreaterThanOrEqual(300);
    expect(Math.max(...ys)).toBeGreaterThanOrEqual(400);
  });
});

describe('watermark settings from outside', () => {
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
