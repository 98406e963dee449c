// Text recognition in the main window: the provider, its canvas layers and helpers, and the
// paste and zoom-key hooks of the canvases.
export { OcrProvider } from './OcrProvider';
export { useOcr, useOptionalOcr, type OcrContextValue } from './ocrContext';
export type { OcrEntry, OcrReadingProgress } from './entries';
export { OcrCanvasProgressOverlay, OcrProgressCard } from './OcrProgress';
export { OcrRegionHighlights, type OcrHighlightBox } from './OcrRegionHighlights';
export { createHoverTracker } from './hover';
export { scrollViewportRect, panZoomViewportRect, visibleSourceRect } from './viewport';
export { ocrSourceKey, dataUrlFingerprint, ocrDisplayScale } from './keys';
export { bumpOcrSession, currentOcrSession, isCurrentOcrSession, cancelAllOcr } from './session';
export { runTiledOcr } from './runTiledOcr';
export { useWhiteboardOcr, useEditorOcr } from './canvasOcr';
export { useImagePaste, type PastedImage, type PastedImageReaders } from './useImagePaste';
export { useZoomShortcuts } from './useZoomShortcuts';
export type { OcrRegion, OcrRect } from './types';
