export { hexToRgba, rgbaText, alphaOf, boxGradient, lineGradient, fillPaint } from './color';
export { borderDash, lineDash, SOLID } from './strokeStyle';
export { beginPaint, PaintState, type Paint } from './paintState';
export { drawShape, rotateAbout, type DrawShapeOptions } from './shape';
export { drawShapeText } from './shapeText';
export {
  drawPenStroke,
  buildPenPath,
  tracePenPath,
  traceSmoothPath,
  cornerFlags,
  penTension,
  STRAIGHT_TURN_MAX_DEG,
} from './pen';
export { drawHighlighterStroke, drawHighlighterSelection } from './highlighter';
export { drawLine, drawLineCaps } from './line';
export { drawArrow } from './arrow';
export { drawTextItem } from './text';
export { drawImageItem, ImageCache, isDrawableImageUrl, type ImageItem } from './image';
export { drawPortHoverGhost } from './portGhost';
export { drawEffectRegion, type EffectSource, type SourceMapping } from './effects';
