export { SurfaceController, EFFECT_TOOLS } from './controller';
export { resolvePress, itemUnderPress, type PressTarget, type PressContext } from './pressResolution';
export { SurfaceClipboard, PASTE_OFFSET } from './clipboard';
export {
  handleSurfaceKey,
  CLIPBOARD_IMAGE_PASTE_EVENT,
  type SurfaceKeyContext,
  type SurfaceKeyEvent,
} from './surfaceKeys';
export { nudgeSelection } from './nudgeSelection';
export { placeCallout, calloutAt } from './callouts';
export { computeHover, type HoverResult } from './hover';
export type { CaptureZoomRegion, ZoomCapture, SceneCanvas } from './magnifier';
export * from './gestureMath';
export type {
  SurfaceOptions,
  SurfaceTools,
  SurfaceEngine,
  Modifiers,
  QuickShapePopupOpen,
  TextEditing,
  Gesture,
  SurfacePreviews,
} from './types';
