// A project's watermark block put back as the person saved it: whether the watermark is on, and
// its settings, checked and clamped as the dialog would, in place of the current ones.
import { DEFAULT_WATERMARK_SETTINGS, mergeWatermarkSettings, type WatermarkSettings } from './settings';

interface WatermarkTargets {
  setWatermarkApplied(value: boolean): void;
  updateSettings(settings: Partial<WatermarkSettings>): void;
}

export function restoreProjectWatermark(
  mark: { isApplied: boolean; settings: unknown } | null | undefined,
  targets: WatermarkTargets,
): void {
  if (!mark) return;
  if (mark.settings && typeof mark.settings === 'object')
    targets.updateSettings(mergeWatermarkSettings(mark.settings, DEFAULT_WATERMARK_SETTINGS));
  targets.setWatermarkApplied(Boolean(mark.isApplied));
}
