// The GIF and video bars as the settings bar under a region picker: they only hand the chosen
// region (and for video the chosen settings) over.
import type { RecordingRegion } from './commands';
import { GifRecorderToolbar } from './GifRecorderToolbar';
import type { VideoSettings } from './sequences';
import { VideoRecorderToolbar } from './VideoRecorderToolbar';

interface RegionModeToolbarProps {
  kind: 'gif' | 'video';
  region: RecordingRegion | null;
  aspectRatio: string;
  onAspectRatioChange(ratio: string): void;
  onConfirm(region: RecordingRegion, settings?: VideoSettings): void;
  onCancel(): void;
}

export function RegionModeToolbar({
  kind,
  region,
  aspectRatio,
  onAspectRatioChange,
  onConfirm,
  onCancel,
}: RegionModeToolbarProps) {
  const common = {
    mode: 'region' as const,
    region,
    aspectRatio,
    onAspectRatioChange,
    onCancel,
    onFinished: () => onCancel(),
  };
  return kind === 'gif' ? (
    <GifRecorderToolbar {...common} onRegionConfirm={(r) => onConfirm(r)} />
  ) : (
    <VideoRecorderToolbar {...common} onRegionConfirm={(r, settings) => onConfirm(r, settings)} />
  );
}
