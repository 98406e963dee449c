import { describe, expect, it, vi } from 'vitest';
import { DEFAULT_WATERMARK_SETTINGS, mergeWatermarkSettings, type WatermarkSettings } from '../watermark';
import {
  applyImportedProject,
  copyFromHeader,
  editorImage,
  exportFileName,
  type EditorLists,
  type ImageInputs,
} from './headerActions';

const lists: EditorLists = {
  shapes: [],
  penStrokes: [],
  highlighterStrokes: [],
  lineStrokes: [],
  arrowStrokes: [],
  textItems: [],
  effectRegions: [],
  screenshotImages: [],
};

const inputs = (over: Partial<ImageInputs>): ImageInputs => ({
  canvasImage: null,
  screenshotDataUrl: 'data:image/png;base64,AAAA',
  lists,
  watermarkSettings: DEFAULT_WATERMARK_SETTINGS,
  watermarkApplied: true,
  ...over,
});

describe('the image the title bar copies and exports', () => {
  it('renders from the screenshot and items when no canvas handle is registered, or it gives nothing', async () => {
    const render = vi.fn(
      async (e: { format?: string; watermarkApplied?: boolean }) => `rendered:${e.format}:${e.watermarkApplied}`,
    );
    for (const canvasImage of [null, async () => null]) {
      expect(await editorImage('jpeg', inputs({ canvasImage, render: render as never }))).toBe('rendered:jpeg:true');
    }
    expect(render.mock.calls[0][0]).toMatchObject({ image: 'data:image/png;base64,AAAA' });
  });

  it('takes the canvas’s own image when it has one', async () => {
    const render = vi.fn();
    expect(await editorImage('png', inputs({ canvasImage: async (f) => `canvas:${f}`, render: render as never }))).toBe(
      'canvas:png',
    );
    expect(render).not.toHaveBeenCalled();
  });

  it.each([
    ['png', 'screenshot-42.png'],
    ['jpeg', 'screenshot-42.jpeg'],
    ['pdf', 'screenshot-42.pdf'],
  ] as const)('names a %s export %s', (kind, name) => expect(exportFileName(kind, 42)).toBe(name));
});

describe('copy', () => {
  const run = (over: Partial<Parameters<typeof copyFromHeader>[0]>) => {
    const wrote: string[] = [];
    const done = copyFromHeader({
      selectedText: null,
      hasScreenshot: true,
      image: async () => 'data:image/png;base64,IMG',
      writeText: async (t) => void wrote.push(`text:${t}`),
      copyImage: async (u) => void wrote.push(`image:${u}`),
      ...over,
    });
    return { done, wrote };
  };

  it('copies a selected text item’s text, not the image', async () => {
    const { done, wrote } = run({ selectedText: 'hello' });
    expect(await done).toBe(true);
    expect(wrote).toEqual(['text:hello']);
  });

  it('copies the image otherwise, nothing without a screenshot, and reports a failure as no copy', async () => {
    const ok = run({});
    expect([await ok.done, ok.wrote]).toEqual([true, ['image:data:image/png;base64,IMG']]);
    const none = run({ hasScreenshot: false });
    expect([await none.done, none.wrote]).toEqual([false, []]);
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failed = run({ copyImage: async () => Promise.reject(new Error('no clipboard')) });
    expect(await failed.done).toBe(false);
    expect(error).toHaveBeenCalledWith('Copy image failed:', expect.any(Error));
    error.mockRestore();
  });
});

describe('opening a project', () => {
  it('restores the file’s watermark as saved: the flag, and its settings checked and clamped; the image stays plain', async () => {
    const calls: string[] = [];
    const settings: Partial<WatermarkSettings>[] = [];
    await applyImportedProject(
      {
        screenshot: { dataUrl: 'data:image/png;base64,P', width: 10, height: 5 },
        items: { shapes: [] },
        watermark: { isApplied: true, settings: { text: 'Theirs', size: 0, opacity: 900, enabled: true, font: 7 } },
      },
      {
        updateScreenshot: (url, w, h) => calls.push(`screenshot ${url} ${w}x${h}`),
        loadItems: (l) => calls.push(`items ${Object.keys(l).sort().join(',')}`),
        setWatermarkApplied: (v) => calls.push(`applied ${v}`),
        updateWatermarkSettings: (v) => settings.push(v),
      },
    );
    expect(settings).toEqual([
      mergeWatermarkSettings({ text: 'Theirs', size: 8, opacity: 100, enabled: true }, DEFAULT_WATERMARK_SETTINGS),
    ]);
    expect(calls).toEqual([
      'screenshot data:image/png;base64,P 10x5',
      'items screenshotImages,shapes,whiteboardImages',
      'applied true',
    ]);
  });

  it.each<[string, { isApplied: boolean; settings: object | null } | null, boolean[], number]>([
    ['on without settings: the user’s own watermark is turned on', { isApplied: true, settings: null }, [true], 0],
    [
      'off with settings: the settings come back, the watermark stays off',
      { isApplied: false, settings: { text: 'X' } },
      [false],
      1,
    ],
    ['no block: nothing changes', null, [], 0],
  ])('%s', async (_name, watermark, applied, replaced) => {
    const flags: boolean[] = [];
    let updates = 0;
    await applyImportedProject(
      { screenshot: null, items: {}, watermark },
      {
        updateScreenshot: () => {},
        loadItems: () => {},
        setWatermarkApplied: (v) => flags.push(v),
        updateWatermarkSettings: () => updates++,
      },
    );
    expect([flags, updates]).toEqual([applied, replaced]);
  });
});
