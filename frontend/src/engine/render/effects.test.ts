import { describe, expect, it } from 'vitest';
import { placeZoomInset, zoomInsetSize, zoomSourceFromMarquee } from '../geometry/zoomInset';
import { boxesForGauss, gaussianBlurPixels, gaussianKernel } from './blur';

describe('the script Gaussian blur', () => {
  it('has a kernel of deviation r for small radii that sums to 1', () => {
    for (const sigma of [1, 2.5, 4.5]) {
      const k = gaussianKernel(sigma);
      const mid = (k.length - 1) / 2;
      let variance = 0;
      k.forEach((w, i) => (variance += w * (i - mid) ** 2));
      expect(k.reduce((x, y) => x + y, 0)).toBeCloseTo(1, 5);
      // Cut at three deviations, the kernel is a little narrower than the full curve.
      expect(Math.abs(Math.sqrt(variance) / sigma - 1)).toBeLessThan(0.02);
    }
  });

  it('uses three odd boxes whose spread together is that of the Gaussian for larger radii', () => {
    for (const sigma of [5, 10, 30]) {
      const boxes = boxesForGauss(sigma);
      expect(boxes.every((w) => w % 2 === 1)).toBe(true);
      // A box of width w spreads by (w^2 - 1) / 12; three in a row add up.
      const variance = boxes.reduce((sum, w) => sum + (w * w - 1) / 12, 0);
      expect(Math.abs(Math.sqrt(variance) / sigma - 1)).toBeLessThan(0.05);
    }
  });

  it('spreads a dot evenly, keeps its mass and bleeds no colour from transparent pixels', () => {
    const w = 21;
    const data = new Uint8ClampedArray(w * w * 4);
    const at = (x: number, y: number) => (y * w + x) * 4;
    // A red dot on transparent: the blur may only make red of varying alpha.
    data.set([255, 0, 0, 255], at(10, 10));
    gaussianBlurPixels(data, w, w, 2);
    let mass = 0;
    for (let i = 0; i < w * w; i++) mass += data[i * 4 + 3];
    // Rounding each faint pixel to a byte loses a little of the dot.
    expect(mass).toBeGreaterThan(225);
    expect(mass).toBeLessThan(285);
    expect(data[at(8, 10) + 3]).toBe(data[at(12, 10) + 3]);
    expect(data[at(10, 8) + 3]).toBe(data[at(10, 12) + 3]);
    expect(data[at(9, 10) + 3]).toBeGreaterThan(data[at(7, 10) + 3]);
    expect([data[at(9, 10)], data[at(9, 10) + 1], data[at(9, 10) + 2]]).toEqual([255, 0, 0]);
  });
});

describe('magnifier insets', () => {
  const surface = { width: 800, height: 600 };

  it.each([
    { marquee: { x: 10, y: 10, width: 11, height: 100 }, expected: null },
    { marquee: { x: 10, y: 10, width: 100, height: 11.5 }, expected: null },
    { marquee: { x: 110, y: 60, width: -100, height: -50 }, expected: { x: 10, y: 10, width: 100, height: 50 } },
    { marquee: { x: -20, y: 0, width: 40, height: 40 }, expected: { x: 0, y: 0, width: 20, height: 40 } },
    { marquee: { x: 780, y: 0, width: 100, height: 40 }, expected: { x: 780, y: 0, width: 20, height: 40 } },
  ])('a marquee $marquee gives the source $expected', ({ marquee, expected }) => {
    expect(zoomSourceFromMarquee(marquee, surface)).toEqual(expected);
  });

  it.each([
    { variant: 'card' as const, size: [256, 156] },
    { variant: 'magnifier' as const, size: [210, 110] },
  ])('a 100 x 50 source makes a 200 x 100 image in a $variant of $size', ({ variant, size }) => {
    const s = zoomInsetSize({ x: 0, y: 0, width: 100, height: 50 }, 2, variant);
    expect(s.image).toEqual({ width: 200, height: 100 });
    expect([s.width, s.height]).toEqual(size);
  });

  it.each([
    { source: { x: 300, y: 200, width: 100, height: 50 }, at: [222, 147] },
    { source: { x: 0, y: 0, width: 100, height: 50 }, at: [0, 0] },
    { source: { x: 750, y: 580, width: 40, height: 20 }, at: [544, 444] },
  ])('a 256 x 156 card of $source sits at $at', ({ source, at }) => {
    const r = placeZoomInset(source, { width: 256, height: 156 }, surface);
    expect([r.x, r.y]).toEqual(at);
  });

  it('an inset larger than the surface keeps its top-left on the surface side', () => {
    const r = placeZoomInset({ x: 10, y: 10, width: 20, height: 20 }, { width: 900, height: 700 }, surface);
    expect([r.x, r.y]).toEqual([-100, -100]);
  });
});
