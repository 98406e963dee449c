// Where the pixels of an image item come from: a picture the paste already decoded is drawn from
// that decode, and a coarser level is scaled from a finer one already made rather than decoded
// from the picture again.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { WhiteboardImage } from '../model';
import { PathCache } from './pathCache';
import { RendererPerf } from './perf';
import { drawScene, offerDecodedPicture, type SceneContext } from './scene';
import { ShapeBitmapCache } from './shapeBitmapCache';
import type { RenderState } from './types';
import { computeViewport } from './viewport';

class FakeImage {
  static made = 0;
  complete = true;
  naturalWidth = 3840;
  naturalHeight = 2160;
  width = 3840;
  height = 2160;
  src = '';
  onload: (() => void) | null = null;
  constructor() {
    FakeImage.made++;
  }
}

interface FakeBitmap {
  width: number;
  height: number;
  from: unknown;
  close(): void;
}

const made: FakeBitmap[] = [];
const makeBitmap = vi.fn(
  (from: { width: number; height: number }, options?: { resizeWidth?: number; resizeHeight?: number }) => {
    const bitmap = {
      width: options?.resizeWidth ?? from.width,
      height: options?.resizeHeight ?? from.height,
      from,
      close() {},
    };
    made.push(bitmap);
    return Promise.resolve(bitmap);
  },
);

const drawn: unknown[] = [];
const ctx = new Proxy(
  {
    drawImage: (source: unknown) => drawn.push(source),
    getTransform: () => ({ a: 1, b: 0, c: 0, d: 1, e: 0, f: 0 }),
  } as Record<string, unknown>,
  { get: (target, key) => (key in target ? target[key as string] : () => undefined) },
) as unknown as CanvasRenderingContext2D;

const picture = (dataUrl: string): WhiteboardImage =>
  ({
    id: 'drawable_img1_1700000000000',
    zIndex: 1,
    type: 'image',
    x: 0,
    y: 0,
    width: 960,
    height: 540,
    sourceWidth: 3840,
    sourceHeight: 2160,
    dataUrl,
    opacity: 100,
    rotation: 0,
  }) as WhiteboardImage;

function scene(item: WhiteboardImage): { frame(scale: number): void; cache: Map<string, HTMLImageElement> } {
  const cache = new Map<string, HTMLImageElement>();
  const images = { levels: new Map(), shownBy: new Map(), onElementLoad() {}, onBitmap() {}, incomplete: false };
  const frame = (scale: number) => {
    const state: RenderState = {
      width: 1920,
      height: 1080,
      displayWidth: 1920,
      displayHeight: 1080,
      allDrawables: [item],
      viewTransform: { effectiveScale: scale, offsetX: 0, offsetY: 0 },
      imageCache: cache,
    };
    const c: SceneContext = {
      state,
      viewport: computeViewport(state, 1),
      paths: new PathCache(),
      shapes: new ShapeBitmapCache(),
      images,
      perf: new RendererPerf(() => 0),
      override: null,
      snapshot: () => null,
    };
    drawScene(ctx, c);
  };
  return { frame, cache };
}

const settle = () => new Promise((r) => setTimeout(r, 0));

beforeEach(() => {
  FakeImage.made = 0;
  made.length = 0;
  drawn.length = 0;
  makeBitmap.mockClear();
  vi.stubGlobal('Image', FakeImage);
  vi.stubGlobal('createImageBitmap', makeBitmap);
});
afterEach(() => vi.unstubAllGlobals());

describe('the pixels an image item is drawn from', () => {
  it('a picture decoded by the paste is drawn at the first frame, without loading it again', () => {
    const url = 'data:image/png;base64,AAAA';
    const decoded = new FakeImage();
    offerDecodedPicture(url, decoded as unknown as HTMLImageElement);
    const board = scene(picture(url));
    board.frame(1);
    expect(FakeImage.made).toBe(1);
    expect(board.cache.get('drawable_img1_1700000000000')).toBe(decoded);
    // No level is made yet: the decode itself stands in.
    expect(drawn).toEqual([decoded]);
    // Taken once: a second board showing the same picture loads its own.
    scene(picture(url)).frame(1);
    expect(FakeImage.made).toBe(2);
  });

  it('zooming out scales the next level from the finer one already made', async () => {
    const board = scene(picture('data:image/png;base64,BBBB'));
    board.frame(1);
    await settle();
    // 3840 wide in a 960 box: a quarter, made from the element.
    expect(made.map((b) => [b.width, b.from instanceof FakeImage])).toEqual([[960, true]]);
    board.frame(1);
    expect(drawn.at(-1)).toBe(made[0]);
    board.frame(0.45);
    await settle();
    expect(made[1]).toMatchObject({ width: 480, height: 270, from: made[0] });
    board.frame(0.45);
    expect(drawn.at(-1)).toBe(made[1]);
  });
});
