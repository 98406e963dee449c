import { boxContains } from '../geometry/rect';
import { deleteIf, MISS } from './erasing';
import { boxBounds } from '../geometry/bounds';
import { hitImage } from '../hit/itemHits';
import { isScreenshotImage, isWhiteboardImage, type ScreenshotImage, type WhiteboardImage } from '../model';
import { paintImageItem } from '../render/image';
import { moveBox, turnedBox } from './boxes';
import type { KindModule } from './module';

const imageParts = {
  hitKind: 'image',
  bounds: boxBounds,
  indexBox: (image: WhiteboardImage | ScreenshotImage) => turnedBox(boxBounds(image), image.rotation),
  hit: (x: number, y: number, image: WhiteboardImage | ScreenshotImage, q: { selectTool: boolean }) =>
    q.selectTool && hitImage(x, y, image),
  moveBy: moveBox,
  paint: (state, image, o) => paintImageItem(state, image, o.imageSource?.(image) ?? null),
} as const satisfies Partial<KindModule<WhiteboardImage | ScreenshotImage>>;

export const whiteboardImageKind: KindModule<WhiteboardImage, 'WhiteboardImage', false> = {
  ...imageParts,
  replaceable: false,
  tag: 'image',
  whiteboardOnly: true,
  list: 'whiteboardImages',
  selection: 'selectedWhiteboardImageId',
  storeName: 'WhiteboardImage',
  onAdd: { selects: true, alsoClears: ['selectedScreenshotImageId'] },
  owns: isWhiteboardImage,
  // Only the whiteboard's partial eraser removes images.
  eraser: {
    full: false,
    partial: (image, c, _r, surface) => deleteIf(surface === 'whiteboard' && boxContains(image, c.x, c.y)),
  },
  drag: { inOwnList: true, movesConnectors: false },
};

/** Editor store only; the eraser leaves attached screenshots alone. */
export const screenshotImageKind: KindModule<ScreenshotImage, 'ScreenshotImage', false> = {
  ...imageParts,
  replaceable: false,
  tag: 'screenshot-image',
  editorOnly: true,
  list: 'screenshotImages',
  selection: 'selectedScreenshotImageId',
  storeName: 'ScreenshotImage',
  onAdd: { selects: true, alsoClears: ['selectedWhiteboardImageId', 'selectedEffectRegionId'] },
  owns: isScreenshotImage,
  eraser: { full: false, partial: () => MISS },
  drag: { inOwnList: true, movesConnectors: false },
};
