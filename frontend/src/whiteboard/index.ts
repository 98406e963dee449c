export { WhiteboardArea, type WhiteboardAreaHandle, type WhiteboardAreaProps } from './WhiteboardArea';
export { WhiteboardCanvas, type WhiteboardCanvasProps } from './WhiteboardCanvas';
export {
  INITIAL_VIEW,
  MIN_ZOOM,
  MAX_ZOOM,
  ZOOM_STEP,
  zoomAbout,
  zoomStep,
  applyWheel,
  afterResize,
  viewTransformOf,
  screenToWorld,
  worldToScreen,
  type CameraView,
  type Viewport,
} from './camera';
export { WhiteboardDisplay } from './WhiteboardDisplay';
export { WhiteboardHeader } from './header/WhiteboardHeader';
export { WhiteboardTooltip } from './WhiteboardTooltip';
export { WhiteboardHostProvider, type WhiteboardHost } from './WhiteboardHost';
