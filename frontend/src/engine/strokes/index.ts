export { createStrokePoint, smoothStrokePoints, DEFAULT_PRESSURE } from './smoothing';
export {
  startStroke,
  extendStroke,
  finishPenStroke,
  finishHighlighterStroke,
  thicknessRange,
  MIN_POINT_STEP,
  BRUSH_WIDTH_ABOVE,
  PEN_PRESET,
  BRUSH_PRESET,
  type StrokeCapture,
  type StrokeTool,
  type SnapAxis,
  type CaptureBounds,
} from './capture';
export { StrokeOptionsPopover, type StrokeOptionsPopoverProps } from './StrokeOptionsPopover';
export { strokeBarAnchor, subPanelSide, STROKE_SWATCHES } from './popoverLayout';
