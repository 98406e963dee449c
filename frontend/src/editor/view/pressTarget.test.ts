import { describe, expect, it } from 'vitest';
import { arrowAt, shapeAt } from '../../engine/model/testing';
import type { Drawable, ScreenshotImage, Spotlight, ZoomInset } from '../../engine/model';
import { annotationAt } from './pressTarget';

const attachment = {
  id: 'img',
  zIndex: 3,
  type: 'screenshot-image',
  x: 400,
  y: 100,
  width: 200,
  height: 100,
  dataUrl: 'data:image/png;base64,AAAA',
  opacity: 100,
  rotation: 0,
} as unknown as ScreenshotImage;
const drawables: Drawable[] = [
  shapeAt('box', 1, { x: 100, y: 100, width: 120, height: 60 }),
  arrowAt('arrow', 2, { startX: 100, startY: 300, endX: 300, endY: 300 }),
  attachment,
];
const spotlights: Spotlight[] = [{ id: 'sp', x: 700, y: 100, width: 80, height: 80, shape: 'circle', dimOpacity: 60 }];
const zooms: ZoomInset[] = [
  {
    id: 'z',
    sourceRect: { x: 0, y: 0, width: 10, height: 10 },
    displayRect: { x: 100, y: 500, width: 60, height: 60 },
    bitmap: {} as CanvasImageSource,
  },
];

describe('a press on the editor image', () => {
  it.each<[string, number, number, boolean]>([
    ['inside a shape', 150, 120, true],
    ['near an arrow, within the reach of a press', 200, 304, true],
    ['on an attached picture, whose text is read', 450, 150, false],
    ['inside a spotlight', 740, 140, true],
    ['on a magnifier inset', 120, 520, true],
    ['on the bare screenshot', 900, 600, false],
  ])('%s belongs to the drawing: %s', (_name, x, y, expected) => {
    expect(annotationAt(drawables, { spotlights, zooms }, x, y, 1)).toBe(expected);
  });
});
