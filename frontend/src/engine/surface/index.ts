export { SurfaceController } from './controller';
export {
  EFFECT_TOOLS,
  PROFILES,
  type Press,
  type PressClaim,
  type SurfaceProfile,
  type ToolRow,
  type ToolRows,
} from './toolRows';
export type { GestureHost } from './host';
export { resolvePress, itemUnderPress, type PressTarget, type PressContext } from './pressResolution';
export { SurfaceClipboard, PASTE_OFFSET } from './clipboard';
export { handleSurfaceKey, type SurfaceKeyContext, type SurfaceKeyEvent } from './surfaceKeys';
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
export { buildRenderState, sceneKey, sameKey, type SceneInput } from './renderState';
export { useSurfaceController, type SurfaceHost } from './useSurfaceController';
export { useSurfaceCanvas, type SurfaceCanvasInput } from './useSurfaceCanvas';
export { ItemVisibility } from './itemVisibility';
export { ringFor, placeRing, EFFECT_RING_COLOURS, OUTSIDE_IMAGE_RING, type RingLook } from './overlays/brushRing';
export { deleteButtonPosition } from './overlays/deleteButton';
export { DeleteButton } from './overlays/DeleteButton';
export { RotateTooltip } from './overlays/RotateTooltip';
export { TextEditorOverlay } from './overlays/TextEditorOverlay';
export { CalloutLabelLayer, useCalloutDrops } from './overlays/CalloutLayer';
export { ShapeCanvas, type ShapeCanvasProps } from './ShapeCanvas';
export { usePixelRatio, useItemCacheRelease, useDecodedImage } from './canvasHooks';
