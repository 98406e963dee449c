// The watermark every capture path bakes into its output image when the settings ask for it.
import { applyWatermarkToImage, hasWatermarkText, type WatermarkSettings } from '../../editor';

export async function applyAutoWatermark(
  dataUrl: string,
  settings: WatermarkSettings,
  bake: (url: string, s: WatermarkSettings) => Promise<string> = applyWatermarkToImage,
): Promise<string> {
  if (!settings.enabled || !hasWatermarkText(settings)) return dataUrl;
  try {
    return await bake(dataUrl, settings);
  } catch (error) {
    console.error('Auto-watermark failed:', error);
    return dataUrl;
  }
}
