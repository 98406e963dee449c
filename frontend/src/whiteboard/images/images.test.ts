import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { testStore } from '../../engine/store/testing';
import {
  firstImageSource,
  MAX_PASTED_TEXT_CHARS,
  pasteHasImage,
  readClipboardImage,
  readImageFile,
  readPastedImage,
  type ImageReadHost,
} from './clipboardImage';
import { opacityAt, parseImageSide, placeImage } from './placement';

describe('placing a new picture', () => {
  const viewport = { width: 1000, height: 800 };
  it.each([
    [
      'a large picture shrinks to 70 % of the view',
      { width: 4000, height: 3000 },
      { zoom: 1, panX: 0, panY: 0 },
      { x: -350, y: -262, width: 700, height: 525 },
    ],
    [
      'a small one grows to 200 screen px on its longer side',
      { width: 50, height: 20 },
      { zoom: 2, panX: 0, panY: 0 },
      { x: -50, y: -20, width: 100, height: 40 },
    ],
    [
      'it is centred on the world point at the view centre',
      { width: 100, height: 100 },
      { zoom: 0.5, panX: 100, panY: 0 },
      { x: -400, y: -200, width: 400, height: 400 },
    ],
    [
      'a zoom of 0 counts as 1 and centres on the origin',
      { width: 300, height: 300 },
      { zoom: 0, panX: 50, panY: 50 },
      { x: -150, y: -150, width: 300, height: 300 },
    ],
  ])('%s', (_name, natural, view, expected) => {
    expect(placeImage(natural, view, viewport)).toEqual(expected);
  });

  it('the centre at zoom 0.5 with pan (100, 0) is (−200, 0)', () => {
    const at = placeImage({ width: 100, height: 100 }, { zoom: 0.5, panX: 100, panY: 0 }, viewport)!;
    expect(at.x + at.width / 2).toBe(-200);
    expect(at.y + at.height / 2).toBe(0);
  });

  it('a picture without pixels is not placed', () => {
    expect(placeImage({ width: 0, height: 10 }, { zoom: 1, panX: 0, panY: 0 }, viewport)).toBeNull();
  });
});

describe('the image bar', () => {
  it.each([
    ['5', null],
    ['20', 20],
    ['300', 300],
    ['10000', 10000],
    ['10001', null],
    ['', null],
    ['3e2', null],
  ])('a typed side of %j becomes %j', (text, side) => {
    expect(parseImageSide(text)).toBe(side);
  });

  it('typing 300 into the width changes only the width, in one step', () => {
    const store = testStore('whiteboard');
    const id = store.addWhiteboardImage(image());
    store.updateWhiteboardImage(id, { width: parseImageSide('300')! }, 'record');
    expect(store.getState().whiteboardImages[0]).toMatchObject({ width: 300, height: 150 });
    store.undo();
    expect(store.getState().whiteboardImages[0]).toMatchObject({ width: 200, height: 150 });
  });

  it('an opacity drag from 100 to 40 is one undo step', () => {
    const store = testStore('whiteboard');
    const id = store.addWhiteboardImage(image());
    // The slider applies each move without history and records the release.
    for (const x of [70, 60, 50, 32]) store.updateWhiteboardImage(id, { opacity: opacityAt(x, 0) }, 'skip');
    store.updateWhiteboardImage(id, { opacity: 40 }, 'record');
    expect(store.getState().whiteboardImages[0].opacity).toBe(40);
    store.undo();
    expect(store.getState().whiteboardImages[0].opacity).toBe(100);
  });

  it.each([
    [-10, 0],
    [0, 0],
    [40, 50],
    [80, 100],
    [200, 100],
  ])('the slider reads %d px as %d %%', (x, value) => {
    expect(opacityAt(x, 0)).toBe(value);
  });
});

function image() {
  return {
    type: 'image' as const,
    x: 0,
    y: 0,
    width: 200,
    height: 150,
    sourceWidth: 200,
    sourceHeight: 150,
    dataUrl: PNG,
    opacity: 100,
    rotation: 0,
  };
}

const PNG = 'data:image/png;base64,AAAA';
const JPEG = 'data:image/jpeg;base64,BBBB';
const GIF = 'data:image/gif;base64,CCCC';

function host(over: Partial<ImageReadHost> = {}): ImageReadHost & { shellReads: number } {
  const h = {
    shellReads: 0,
    inShell: () => false,
    shellClipboardImage: async () => {
      h.shellReads++;
      return null as { width: number; height: number; png: string } | null;
    },
    decode: async (url: string) =>
      url.startsWith('data:image/') ? { width: 640, height: 480 } : Promise.reject(new Error('Failed to decode image')),
    toPng: async () => 'data:image/png;base64,CONVERTED',
    readBlob: async (blob: Blob) =>
      `data:${blob.type};base64,${Buffer.from(await blob.arrayBuffer()).toString('base64')}`,
    ...over,
  };
  return h;
}

interface FakeItem {
  kind: string;
  type: string;
  getAsFile(): File | null;
}

function pasteEvent(parts: { files?: Blob[]; html?: string; text?: string }): ClipboardEvent {
  const items: FakeItem[] = (parts.files ?? []).map((blob) => ({
    kind: 'file',
    type: blob.type,
    getAsFile: () => blob as File,
  }));
  const data = {
    items,
    getData: (type: string) =>
      type === 'text/html' ? (parts.html ?? '') : type === 'text/plain' ? (parts.text ?? '') : '',
  };
  return { clipboardData: data } as unknown as ClipboardEvent;
}

describe('reading a pasted picture', () => {
  const fetchSpy = vi.fn();
  beforeEach(() => {
    fetchSpy.mockReset();
    vi.stubGlobal('fetch', fetchSpy);
  });
  afterEach(() => vi.unstubAllGlobals());

  it('takes the sources in order: shell, image files, HTML, plain text, shell again', async () => {
    const file = new Blob([new Uint8Array([1, 2])], { type: 'image/png' });
    const all = { files: [file], html: `<p><img src="${JPEG}"></p>`, text: JPEG };
    // In the shell its clipboard wins.
    const shell = host({
      inShell: () => true,
      shellClipboardImage: async () => ({ width: 3840, height: 2160, png: 'SHELL' }),
    });
    expect(await readPastedImage(pasteEvent(all), shell)).toEqual({
      dataUrl: 'data:image/png;base64,SHELL',
      width: 3840,
      height: 2160,
    });
    // Outside it, a file entry comes first, then the HTML, then the text.
    expect((await readPastedImage(pasteEvent(all), host()))?.dataUrl).toBe('data:image/png;base64,AQI=');
    expect((await readPastedImage(pasteEvent({ html: all.html, text: PNG }), host()))?.dataUrl).toBe(JPEG);
    expect((await readPastedImage(pasteEvent({ text: ` ${PNG} ` }), host()))?.dataUrl).toBe(PNG);
    expect(await readPastedImage(pasteEvent({}), host())).toBeNull();
  });

  it.each([
    ['a pasted web address', { text: 'https://intranet.example/secret.png' }],
    ['an upper-case web address', { text: 'HTTP://10.0.0.1/x.png' }],
    ['an HTML image on the network', { html: '<img src="http://192.168.1.1/router.png">' }],
    ['an HTML image of another scheme', { html: '<img src="file:///etc/passwd">' }],
    ['an HTML image without a scheme', { html: "<img src='//tracker.example/p.gif'>" }],
    ['a data URL that is not a picture', { text: 'data:text/html;base64,PHNjcmlwdD4=' }],
  ])('%s is never fetched and gives nothing', async (_name, parts) => {
    expect(await readPastedImage(pasteEvent(parts), host())).toBeNull();
    expect(pasteHasImage(pasteEvent(parts), host())).toBe(false);
    expect(fetchSpy).not.toHaveBeenCalled();
  });

  it('a non-image file entry is skipped; a picture of a type a board file may not hold becomes PNG', async () => {
    const text = new Blob(['hello'], { type: 'text/plain' });
    expect(await readPastedImage(pasteEvent({ files: [text] }), host())).toBeNull();
    expect((await readPastedImage(pasteEvent({ text: GIF }), host()))?.dataUrl).toBe('data:image/png;base64,CONVERTED');
  });

  it('knows a paste with a picture without reading it', () => {
    const file = new Blob([new Uint8Array([1])], { type: 'image/webp' });
    expect(pasteHasImage(pasteEvent({ files: [file] }), host())).toBe(true);
    expect(pasteHasImage(pasteEvent({ html: `<img alt="x" src="${PNG}">` }), host())).toBe(true);
    expect(pasteHasImage(pasteEvent({ text: PNG }), host())).toBe(true);
    expect(pasteHasImage(pasteEvent({ text: 'just words' }), host())).toBe(false);
    expect(pasteHasImage(pasteEvent({}), host({ inShell: () => true }))).toBe(true);
  });

  it('the shell clipboard with a zero side, or failing, gives nothing', async () => {
    const empty = host({ inShell: () => true, shellClipboardImage: async () => ({ width: 0, height: 10, png: 'X' }) });
    expect(await readClipboardImage(empty)).toBeNull();
    const failing = host({ inShell: () => true, shellClipboardImage: () => Promise.reject(new Error('no image')) });
    expect(await readClipboardImage(failing)).toBeNull();
  });

  it('the browser clipboard is read entry by entry, and a refusal ends that stage quietly', async () => {
    const item = (types: Record<string, Blob>) => ({
      types: Object.keys(types),
      getType: async (t: string) => types[t],
    });
    const read = host({
      clipboardRead: async () => [
        item({ 'text/plain': new Blob(['https://example.com/a.png']) }),
        item({ 'text/html': new Blob([`<img src="${JPEG}">`]) }),
      ],
    });
    expect((await readClipboardImage(read))?.dataUrl).toBe(JPEG);
    expect(fetchSpy).not.toHaveBeenCalled();
    const refused = host({ inShell: () => false, clipboardRead: () => Promise.reject(new Error('NotAllowedError')) });
    expect(await readClipboardImage(refused)).toBeNull();
  });

  it('a picture whose header claims more than 16,384 × 16,384 pixels is refused before it is decoded', async () => {
    const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
    const header = (side: number) =>
      new Blob(
        [
          new Uint8Array([
            0x89,
            0x50,
            0x4e,
            0x47,
            13,
            10,
            26,
            10,
            0,
            0,
            0,
            13,
            0x49,
            0x48,
            0x44,
            0x52,
            ...be32(side),
            ...be32(side),
            8,
            6,
            0,
            0,
            0,
          ]),
        ],
        { type: 'image/png' },
      );
    const decode = vi.fn(async () => ({ width: 20000, height: 20000 }));
    const refusal = 'This picture is 20,000 × 20,000 pixels; at most 16,384 × 16,384 pixels can be pasted.';
    await expect(readPastedImage(pasteEvent({ files: [header(20000)] }), host({ decode }))).rejects.toThrow(refusal);
    const shell = host({
      decode,
      inShell: () => true,
      shellClipboardImage: async () => ({ width: 20000, height: 20000, png: 'X' }),
    });
    await expect(readClipboardImage(shell)).rejects.toThrow(refusal);
    // the shell measures such a picture and sends no bytes of it
    const measuredOnly = host({
      decode,
      inShell: () => true,
      shellClipboardImage: async () => ({ width: 20000, height: 20000, png: '' }),
    });
    await expect(readClipboardImage(measuredOnly)).rejects.toThrow(refusal);
    expect(decode).not.toHaveBeenCalled();
    expect((await readPastedImage(pasteEvent({ files: [header(16384)] }), host()))?.width).toBe(640);
  });

  it('finds the first image source of an HTML fragment', () => {
    expect(firstImageSource(`<div><img alt=a><img src='${PNG}'><img src="${JPEG}"></div>`)).toBe(PNG);
    expect(firstImageSource('<p>no picture</p>')).toBeNull();
  });

  it('never parses or reads whole a pasted text past the cap', async () => {
    const huge = `<img src="${PNG}">` + ' '.repeat(MAX_PASTED_TEXT_CHARS);
    expect(firstImageSource(huge)).toBeNull();
    const blob = (text: string, size: number) => ({ size, text: vi.fn(async () => text) }) as unknown as Blob;
    const html = blob(`<img src="${JPEG}">`, MAX_PASTED_TEXT_CHARS + 1);
    const plain = blob(JPEG, MAX_PASTED_TEXT_CHARS + 1);
    const big = host({
      inShell: () => false,
      clipboardRead: async () =>
        [
          { types: ['text/html', 'text/plain'], getType: async (t: string) => (t === 'text/html' ? html : plain) },
        ] as unknown as ClipboardItems,
    });
    expect(await readClipboardImage(big)).toBeNull();
    expect(html.text).not.toHaveBeenCalled();
    expect(plain.text).not.toHaveBeenCalled();
  });
});

describe('reading a chosen file', () => {
  it('reads a picture file, ignores other files and logs a failed decode', async () => {
    const error = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const png = new File([new Uint8Array([7])], 'a.png', { type: 'image/png' });
    expect(await readImageFile(png, host())).toEqual({
      dataUrl: 'data:image/png;base64,Bw==',
      width: 640,
      height: 480,
    });
    expect(await readImageFile(new File(['x'], 'a.txt', { type: 'text/plain' }), host())).toBeNull();
    const broken = host({ decode: () => Promise.reject(new Error('Failed to decode image')) });
    expect(await readImageFile(png, broken)).toBeNull();
    expect(error).toHaveBeenCalledWith('Failed to load image from file', expect.any(Error));
    error.mockRestore();
  });
});
