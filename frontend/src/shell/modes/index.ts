export { ScreenshotProvider, useScreenshot, useOptionalScreenshot } from './ScreenshotProvider';
export type { ScreenshotContextValue, ScreenshotProviderProps } from './ScreenshotProvider';
export { viewState } from './viewState';
export type { AppMode, ViewState, ViewInputs } from './viewState';
export * from './geometry';
export type {
  FlowState,
  FlowStore,
  ScreenshotRecord,
  CaptureImage,
  Region,
  SelectionMode,
  CaptureFlowActions,
} from '../../capture/flow';
export { createEyedropper, PICK_EVENTS } from '../../capture/flow';
export { shellWindow } from './windowPort';
export type { WindowPort } from './windowPort';
