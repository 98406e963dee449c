export * from './itemOptions';
export * from './palettes';
export { SHAPE_BAR_RISE, ShapeOptionsPopover, type ShapeOptionsPopoverProps } from './ShapeOptionsPopover';
export { ArrowOptionsPopover, type ArrowOptionsPopoverProps } from './ArrowOptionsPopover';
export { LineOptionsPopover, type LineOptionsPopoverProps } from './LineOptionsPopover';
export { EffectsPopup, type EffectsPopupProps } from './EffectsPopup';
export { ShapesPopup, type ShapesPopupProps } from './ShapesPopup';
export { SpotlightPopup, type SpotlightPopupProps, type SpotlightSettings } from './SpotlightPopup';
export { toolPopupAnchor, sliderFill, effectKeyBadges, isMacPlatform, notchEdge } from './toolPopups';
