// The main window's capture flow: its state, the capture actions, the routing of shell events and
// the recorders' hand-off. The shell hosts it and provides the mode switches and the window.
export { canStart, activityFlags, IDLE } from './activity';
export type { Activity, CaptureRequest, Recorder } from './activity';
export { createFlowStore } from './flowState';
export type {
  AppMode,
  CaptureImage,
  FlowFields,
  FlowState,
  FlowStore,
  Region,
  ScreenshotRecord,
  SelectionMode,
} from './flowState';
export { createEyedropper } from './captureFlow';
export type { CaptureFlowActions } from './captureFlow';
export { createCaptureFlow, shellCaptureCommands, PICK_EVENTS } from './captureActions';
export type { CaptureFlow, CaptureWindow } from './captureActions';
export { settle } from './claim';
export { createCaptureRouting, captureId, routeHandler } from './routing';
export type { FinishCaptureInput, RoutingDeps, ShellEventHandler, ShellRoute } from './routing';
export { createRecorderHandOff } from './recorderHandOff';
export type { RecorderHandOff } from './recorderHandOff';
export { applyAutoWatermark } from './autoWatermark';
export { notifyScreenshotSaved } from './notifySaved';
export type { FlowModes } from './modes';
