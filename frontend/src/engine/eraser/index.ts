export {
  segmentTouchesCircle,
  circleCrossings,
  splitPolylineByCircle,
  splitSegmentByCircle,
  pointsTouchCircle,
  splitId,
} from '../geometry/circleCut';
export {
  cutPenStroke,
  cutHighlighterStroke,
  cutLine,
  eraseArrowPartially,
  arrowTouchesCircle,
  type ArrowCut,
} from '../geometry/cut';
export { EraseGesture, type EraseContext, type EraserMode } from './gesture';
export { EraserModePopup, ERASER_MODES, type EraserModePopupProps } from './EraserModePopup';
