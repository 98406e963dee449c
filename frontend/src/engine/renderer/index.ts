export { CanvasRenderer, canvasRenderer, type CanvasRendererOptions } from './CanvasRenderer';
export { RendererPerf, type RendererStats } from './perf';
export { PathCache } from './pathCache';
export { ShapeBitmapCache, shapeBitmapBox, SHAPE_CACHE_MAX_BYTES, SHAPE_CACHE_MAX_SIDE } from './shapeBitmapCache';
export { applyDragOverride, DragOverrideCache } from './dragOverride';
export { isComplexShape, offerDecodedPicture } from './scene';
export { lineEndRadius } from './decorations';
export { computeViewport, MAX_CANVAS_PIXELS, CULL_MARGIN_PX } from './viewport';
export {
  NO_HOVER,
  type RenderState,
  type ViewTransform,
  type HoverRecord,
  type MarqueeState,
  type DragOverride,
} from './types';
export { ManualFrames } from './manualFrames';
export { dataUrlPictureSize, isPictureTooLarge, describePictureSize, MAX_PICTURE_SIZE_TEXT } from './pictureSize';
