export { EffectsPropertiesPanel, type EffectsPropertiesPanelProps } from './EffectsPropertiesPanel';
export {
  effectPanelValues,
  stepBrush,
  nearestBrushPreset,
  resetEffectValues,
  BRUSH_PRESETS,
  REDACT_COLOURS,
  EFFECT_TYPES,
  type EffectPanelValues,
} from './panelValues';
export { createEffectRegionValues } from './create';
export { startSpotlight, growSpotlight, keepsSpotlight, SPOTLIGHT_MIN_SIZE } from './spotlights';
export { drawEffectRegion, drawEffectPreview, type SourceMapping } from '../render/effects';
export { drawSpotlightDimming } from '../render/spotlight';
export { buildZoomInsetBitmap, createZoomInset, drawZoomInsets } from '../render/zoomInset';
export {
  zoomSourceFromMarquee,
  placeZoomInset,
  zoomInsetSize,
  ZOOM_MIN_SOURCE,
  ZOOM_INSET_SCALE,
} from '../geometry/zoomInset';
