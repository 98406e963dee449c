import type {
  ArrowStroke,
  Drawable,
  EffectRegion,
  HighlighterStroke,
  LineStroke,
  PenStroke,
  ScreenshotImage,
  ShapeItem,
  TextItem,
  WhiteboardImage,
} from './types';

export const isPenStroke = (item: Drawable): item is PenStroke => item.type === 'pen';
export const isHighlighterStroke = (item: Drawable): item is HighlighterStroke => item.type === 'highlighter';
export const isLineStroke = (item: Drawable): item is LineStroke => item.type === 'line';
export const isArrowStroke = (item: Drawable): item is ArrowStroke => item.type === 'arrow';
export const isTextItem = (item: Drawable): item is TextItem => item.type === 'text';
export const isWhiteboardImage = (item: Drawable): item is WhiteboardImage => item.type === 'image';
export const isEffectRegion = (item: Drawable): item is EffectRegion => item.type === 'effect';
export const isScreenshotImage = (item: Drawable): item is ScreenshotImage => item.type === 'screenshot-image';

const NON_SHAPE_TAGS = new Set(['pen', 'highlighter', 'line', 'arrow', 'text', 'image', 'effect']);

/**
 * A shape is anything that is not one of the other kinds, so an unknown tag from a loaded file is
 * still drawn and hit as a shape. The editor also holds "screenshot-image" items.
 */
export const isShapeItem = (item: Drawable): item is ShapeItem =>
  !NON_SHAPE_TAGS.has(item.type) && item.type !== 'screenshot-image';

/** The whiteboard never holds attached screenshot images, so it does not exclude their tag. */
export const isWhiteboardShapeItem = (item: Drawable): item is ShapeItem => !NON_SHAPE_TAGS.has(item.type);
