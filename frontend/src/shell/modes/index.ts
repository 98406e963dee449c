export {
  ScreenshotProvider,
  useScreenshot,
  useOptionalScreenshot,
  REGION_SELECTION_OFFSET_EVENT,
} from './ScreenshotProvider';
export type { ScreenshotContextValue, ScreenshotProviderProps } from './ScreenshotProvider';
export { viewState } from './viewState';
export type { AppMode, ViewState, ViewInputs } from './viewState';
export * from './geometry';
export type { FlowState, FlowStore, ScreenshotRecord, CaptureImage, Region, SelectionMode } from './flowState';
export { createEyedropper } from './captureFlow';
export type { CaptureFlowActions } from './captureFlow';
export { shellWindow } from './windowPort';
export { PICK_EVENTS } from './captureActions';
export type { WindowPort } from './windowPort';
