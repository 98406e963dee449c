// Project records for tests: one of each kind with a few real items and images.
import { arrowAt, penAt, shapeAt, textAt } from '../engine/model/testing';
import type { ScreenshotImage, WhiteboardImage } from '../engine/model';
import type { ScreenshotProjectArgs } from './screenshotFile';
import type { VideoProjectArgs } from './videoFile';
import type { WhiteboardProjectArgs } from './whiteboardFile';

/** A 1 x 1 PNG. */
export const PNG_DATA_URL =
  'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==';

const image = { x: 10, y: 20, width: 30, height: 40, rotation: 0, opacity: 100, dataUrl: PNG_DATA_URL };

export const screenshotImage: ScreenshotImage = {
  id: 'drawable_5_1700000000000',
  zIndex: 5,
  type: 'screenshot-image',
  ...image,
};
export const whiteboardImage: WhiteboardImage = {
  id: 'drawable_6_1700000000000',
  zIndex: 6,
  type: 'image',
  ...image,
  sourceWidth: 60,
  sourceHeight: 80,
};

const common = {
  shapes: [shapeAt('drawable_1_1700000000000', 1, { text: 'ünïcode ✓' })],
  penStrokes: [penAt('drawable_2_1700000000000', 2)],
  highlighterStrokes: [],
  lineStrokes: [],
  arrowStrokes: [
    arrowAt('drawable_3_1700000000000', 3, { sourceShapeId: 'drawable_1_1700000000000', sourcePort: 'e' as const }),
  ],
  textItems: [textAt('drawable_4_1700000000000', 4, { text: 'two\nlines' })],
  effectRegions: [],
};

export const screenshotArgs = (): ScreenshotProjectArgs => ({
  ...common,
  screenshotImages: [screenshotImage],
  screenshot: { dataUrl: PNG_DATA_URL, width: 1, height: 1 },
  watermark: { isApplied: true, settings: { text: 'Vantorel', opacity: 60 } },
});

export const whiteboardArgs = (): WhiteboardProjectArgs => ({
  ...common,
  whiteboardImages: [whiteboardImage],
  canvas: { zoom: 0.75, panX: 0, panY: 0 },
});

export const videoArgs = (): VideoProjectArgs => ({
  ...common,
  screenshotImages: [screenshotImage],
  videoFilePath: '/tmp/recording_1700000000000.mp4',
  mediaKind: 'video',
  durationMs: 12_345,
  thumbnailDataUrl: PNG_DATA_URL,
});

export const inAnHour = () => new Date(Date.now() + 3_600_000).toISOString();
export const anHourAgo = () => new Date(Date.now() - 3_600_000).toISOString();
