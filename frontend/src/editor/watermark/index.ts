export {
  DEFAULT_WATERMARK_SETTINGS,
  DEFAULT_WHITEBOARD_WATERMARK_SETTINGS,
  WATERMARK_FONTS,
  WATERMARK_RANGES,
  WATERMARK_STORAGE_KEY,
  hasWatermarkText,
  mergeWatermarkSettings,
  type WatermarkSettings,
} from './settings';
export { drawWatermark, applyWatermarkToImage } from './draw';
export { loadWatermarkSettings, saveWatermarkSettings, type SettingsStorage } from './storage';
export {
  WatermarkProvider,
  useWatermark,
  useWhiteboardWatermark,
  useWatermarkCopy,
  type WatermarkValue,
  type WatermarkVariant,
} from './WatermarkProvider';
export { WatermarkDialog, type WatermarkDialogProps } from './WatermarkDialog';
