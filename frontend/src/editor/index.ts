// The screenshot editor's public face: exports of annotated work and the watermark.
export * from './export';
export * from './watermark';
export * from './view';
export { ScreenshotCanvas } from './canvas/ScreenshotCanvas';
export { ScreenshotToolbar } from './toolbar/ScreenshotToolbar';
export { OverlayDeleteButtons } from './canvas/OverlayDeleteButtons';
