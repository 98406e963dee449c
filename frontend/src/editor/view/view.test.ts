import { describe, expect, it, vi } from 'vitest';
import { testStore, box, pen } from '../../engine/store/testing';
import { baseDisplaySize, placeImageOn, visiblePart } from './layout';
import { anchoredOffset, stepZoom, toggleFit, wheelZoom, zoomKeyOf } from './zoom';
import { clampCrop, croppedLists, cropBarTop, frameInImage, handleAt, resizedFrame } from './crop';

const steps = (from: number, dir: 'in' | 'out', n: number) => {
  const out: number[] = [];
  let z = from;
  for (let i = 0; i < n; i++) out.push((z = stepZoom(z, dir)));
  return out;
};

describe('zoom levels', () => {
  it.each<[number, 'in' | 'out', number, number[]]>([
    [1, 'in', 6, [1.1, 1.35, 1.6, 1.85, 2.1, 2.6]],
    [0.25, 'out', 4, [0.2, 0.15, 0.1, 0.1]],
    [0.5, 'in', 5, [0.6, 0.7, 0.8, 0.9, 1]],
    [4.5, 'in', 2, [5, 5]],
    [0.11, 'out', 1, [0.1]],
  ])('from %f stepping %s %i times', (from, dir, n, expected) => {
    expect(steps(from, dir, n)).toEqual(expected);
  });

  it('stepping up from 0.5 lands on exactly 1, so the pan resets', () => {
    expect(steps(0.5, 'in', 5).at(-1)).toBe(1);
  });

  it.each([
    [1, 100, 0, 0.6],
    [4.9, -100, 0, 5],
    [1, 1, 1, 0.9],
    [0.1, 100, 0, 0.1],
  ])('wheel from %f by %f (mode %i) gives %f', (z, dy, mode, expected) => {
    expect(wheelZoom(z, dy, mode)).toBeCloseTo(expected, 10);
  });

  it('the image point under the anchor stays under it', () => {
    // At zoom 1 the point 300 px into the image sits under an anchor at 100 with the box scrolled 200.
    const offset = anchoredOffset(200, 100, 1, 2);
    expect((offset + 100) / 2).toBe(300);
  });

  it('the fit toggle pressed twice comes back to where it was', () => {
    const first = toggleFit(1.35, 0.8, null);
    expect(first).toEqual({ zoom: 0.8, remembered: 1.35 });
    expect(toggleFit(first.zoom, 0.8, first.remembered)).toEqual({ zoom: 1.35, remembered: null });
  });

  it.each([
    [{ key: '=', ctrlKey: true }, 'in'],
    [{ key: '+', metaKey: true }, 'in'],
    [{ key: 'x', code: 'NumpadSubtract', ctrlKey: true }, 'out'],
    [{ key: '0', ctrlKey: true }, 'reset'],
    [{ key: '0', ctrlKey: true, altKey: true }, null],
    [{ key: '=' }, null],
  ])('zoom key %o', (e, expected) => {
    expect(zoomKeyOf({ ctrlKey: false, metaKey: false, altKey: false, ...e })).toBe(expected);
  });
});

describe('sizes and places on screen', () => {
  it.each([
    ['a 4K capture at 200 % fits a 1920 x 1040 window', { width: 3840, height: 2160 }, 2, false, [1546.7, 870]],
    ['a small capture keeps its natural size', { width: 800, height: 600 }, 1, false, [800, 600]],
    ['a tall scrolling capture keeps its natural size', { width: 1200, height: 9000 }, 1, true, [1200, 9000]],
    ['a tall image fits by height', { width: 1000, height: 4000 }, 1, false, [217.5, 870]],
  ])('%s', (_n, image, dpr, scroll, [w, h]) => {
    const size = baseDisplaySize(image, dpr, { width: 1920, height: 1040 }, scroll);
    expect(size.width).toBeCloseTo(w, 1);
    expect(size.height).toBeCloseTo(h, 1);
  });

  it.each([
    ['a wide pasted image', { width: 4000, height: 1000 }, { x: 576, y: 444, width: 768, height: 192 }],
    ['an attached square', { width: 500, height: 500 }, { x: 744, y: 324, width: 432, height: 432 }],
    ['a small image is never enlarged', { width: 100, height: 50 }, { x: 910, y: 515, width: 100, height: 50 }],
  ])('%s on 1920 x 1080', (_n, image, expected) => {
    expect(placeImageOn(image, { width: 1920, height: 1080 })).toEqual(expected);
  });
});

describe('the crop frame', () => {
  const f = { x: 100, y: 100, width: 200, height: 100 };
  it.each([
    [{ x: 105, y: 95 }, 'nw'],
    [{ x: 300, y: 200 }, 'se'],
    [{ x: 200, y: 100 }, 'n'],
    [{ x: 300, y: 150 }, 'e'],
    [{ x: 180, y: 150 }, null],
  ])('a press at %o takes %s', (p, expected) => {
    expect(handleAt(f, p)).toBe(expected);
  });

  it('resizing keeps 10 pixels a side and stays in the box', () => {
    expect(resizedFrame(f, 'se', { x: 0, y: 0 }, { width: 500, height: 500 })).toEqual({
      x: 100,
      y: 100,
      width: 10,
      height: 10,
    });
    expect(resizedFrame(f, 'nw', { x: -50, y: -50 }, { width: 500, height: 500 })).toEqual({
      x: 0,
      y: 0,
      width: 300,
      height: 200,
    });
  });

  it.each([
    [
      { x: 0, y: 0, width: 10, height: 10 },
      { x: 0, y: 0, width: 20, height: 20 },
    ],
    [{ x: 0, y: 0, width: 9, height: 40 }, null],
    [
      { x: 50, y: 40, width: -20, height: -20 },
      { x: 60, y: 40, width: 40, height: 40 },
    ],
  ])('frame %o in an image twice the display is %o', (frame, expected) => {
    expect(frameInImage(frame, { width: 1000, height: 800 }, { width: 500, height: 400 })).toEqual(expected);
  });

  it('the bar goes above, else below, else above but not far past the box', () => {
    expect(cropBarTop({ x: 0, y: 100, width: 10, height: 10 }, 400)).toBe(30);
    expect(cropBarTop({ x: 0, y: 20, width: 10, height: 10 }, 400)).toBe(40);
    expect(cropBarTop({ x: 0, y: 20, width: 10, height: 360 }, 400)).toBe(-50);
  });

  it('a crop past the image is cut to what remains; nothing left fails', () => {
    expect(clampCrop({ width: 100, height: 100 }, 90, -5, 50, 50)).toEqual({ x: 90, y: 0, width: 10, height: 50 });
    expect(() => clampCrop({ width: 100, height: 100 }, 10, 10, 0, 5)).toThrow('Invalid crop dimensions');
  });

  it('every kind moves by minus the crop origin, spotlights and insets too', () => {
    const store = testStore('editor');
    store.addShape(box(250, 150));
    store.addPenStroke(pen());
    store.addSpotlight({ id: 'sp', x: 300, y: 300, width: 50, height: 50, shape: 'circle', dimOpacity: 60 });
    const r = { x: 260, y: 160, width: 40, height: 40 };
    store.addZoom({ id: 'z', sourceRect: r, displayRect: r, bitmap: null });
    const moved = croppedLists(store.getState(), { x: 200, y: 100 });
    const shape = moved.items.find((i) => i.type === 'rectangle') as { x: number; y: number };
    expect([shape.x, shape.y]).toEqual([50, 50]);
    const stroke = moved.items.find((i) => i.type === 'pen') as unknown as { points: { x: number; y: number }[] };
    expect(stroke.points.map((p) => [p.x, p.y])).toEqual([
      [-200, -100],
      [-190, -90],
    ]);
    expect([moved.spotlights[0].x, moved.spotlights[0].y]).toEqual([100, 200]);
    expect([moved.zooms[0].sourceRect.x, moved.zooms[0].displayRect.y]).toEqual([60, 60]);
  });
});

describe('the part of the image in view', () => {
  it.each([
    // image box on screen, scrolling box's client area, the part in the image's own pixels
    [
      'fits inside',
      { x: 100, y: 80, width: 800, height: 500 },
      { x: 0, y: 52, width: 1920, height: 984 },
      { x: 0, y: 0, width: 800, height: 500 },
    ],
    [
      'scrolled into a zoomed image',
      { x: -1480, y: -848, width: 4368, height: 2730 },
      { x: 0, y: 52, width: 1905, height: 969 },
      { x: 1480, y: 900, width: 1905, height: 969 },
    ],
    [
      'sub-pixel edges widen to whole pixels',
      { x: 10.5, y: 20.25, width: 1546.7, height: 870 },
      { x: 0, y: 0, width: 1000.2, height: 400 },
      { x: 0, y: 0, width: 990, height: 380 },
    ],
    [
      'scrolled past the right edge',
      { x: -3000, y: 0, width: 3200, height: 500 },
      { x: 0, y: 0, width: 1000, height: 1000 },
      { x: 3000, y: 0, width: 200, height: 500 },
    ],
    [
      'nothing in view',
      { x: 2000, y: 0, width: 500, height: 500 },
      { x: 0, y: 0, width: 1000, height: 1000 },
      { x: 0, y: 0, width: 0, height: 500 },
    ],
  ])('%s', (_name, image, port, part) => {
    expect(visiblePart(image, port)).toEqual(part);
  });
});

describe('pasting a picture onto the screenshot', () => {
  it('refuses a picture whose header claims more than 16,384 × 16,384 pixels before decoding it', async () => {
    const { readClipboardImage } = await import('./paste');
    // The page's reader, as the page has it: a Blob to a data URL.
    vi.stubGlobal(
      'FileReader',
      class {
        result: string | null = null;
        onload: (() => void) | null = null;
        readAsDataURL(blob: Blob) {
          void blob.arrayBuffer().then((b) => {
            this.result = `data:${blob.type};base64,${Buffer.from(b).toString('base64')}`;
            this.onload?.();
          });
        }
      },
    );
    const be32 = (n: number) => [(n >>> 24) & 255, (n >>> 16) & 255, (n >>> 8) & 255, n & 255];
    const bytes = new Uint8Array([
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
      ...be32(20000),
      ...be32(20000),
      8,
      6,
    ]);
    const blob = new Blob([bytes], { type: 'image/png' });
    const event = {
      clipboardData: { items: [{ kind: 'file', type: 'image/png', getAsFile: () => blob }] },
    } as unknown as ClipboardEvent;
    await expect(readClipboardImage(event)).rejects.toThrow(
      'This picture is 20,000 × 20,000 pixels; at most 16,384 × 16,384 pixels can be pasted.',
    );
    vi.unstubAllGlobals();
  });
});
