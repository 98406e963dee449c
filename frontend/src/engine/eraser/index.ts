export {
  segmentTouchesCircle,
  circleCrossings,
  splitPolylineByCircle,
  splitSegmentByCircle,
  pointsTouchCircle,
  splitId,
} from './geometry';
export {
  cutPenStroke,
  cutHighlighterStroke,
  cutLine,
  eraseArrowPartially,
  arrowTouchesCircle,
  type ArrowCut,
} from './cut';
export { EraseGesture, type EraseContext, type EraserMode } from './gesture';
export { EraserModePopup, ERASER_MODES, type EraserModePopupProps } from './EraserModePopup';
