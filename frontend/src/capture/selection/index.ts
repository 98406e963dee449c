export { SelectionOverlay, HINT_TEXT } from './SelectionOverlay';
export type { SelectionOverlayProps } from './SelectionOverlay';
export { QuickCaptureOverlay } from './QuickCaptureOverlay';
export { GifRegionPicker, VideoRegionPicker } from './RegionPickers';
export type { RegionPickerProps, RegionPickToolbarProps } from './RegionPickers';
export * from './geometry';
