export { createCaptureFlow, PICK_EVENTS, SCROLL_WINDOW_SIZE, RECORDER_TOOLBAR_SIZE } from './captureFlow';
export type { CaptureFlow, CaptureFlowDeps, CaptureWindow, RegionConfirmedDetail } from './captureFlow';
export { captureCommands, toPngDataUrl } from './commands';
export type { CaptureResult, MonitorInfo, OpenWindowInfo, ScrollingCaptureProgress } from './commands';
export { notifyScreenshotSaved, dataUrlBytes } from './notifySaved';
export { applyAutoWatermark } from './watermark';
export { placeRecorderToolbar } from './placement';
export { captureFailures, CaptureFailureNotice } from './failureNotice';
