// The region pickers of the GIF and video recorders: the selection screen in region-picking mode
// under the recorder's tool bar, which confirms the region.
import { useRef, useState, type ComponentType } from 'react';
import type { CaptureResult } from '../../core';
import type { Rect } from './geometry';
import { SelectionOverlay } from './SelectionOverlay';

/** What a recorder tool bar in its region mode receives from its picker. */
export interface RegionPickToolbarProps {
  kind: 'gif' | 'video';
  region: Rect | null;
  aspectRatio: string;
  onAspectRatioChange(ratio: string): void;
  onConfirm(region: Rect, settings?: unknown): void;
  onCancel(): void;
}

export interface RegionPickerProps {
  image: CaptureResult;
  onConfirm(region: Rect, settings?: unknown): void;
  onCancel(): void;
  onComplete?(): void;
  /** The recorder's tool bar in its region mode: it confirms or cancels the picked region. */
  toolbar: ComponentType<RegionPickToolbarProps>;
}

function RegionPicker({
  kind,
  image,
  onConfirm,
  onCancel,
  onComplete,
  toolbar: Toolbar,
}: RegionPickerProps & { kind: 'gif' | 'video' }) {
  const [aspectRatio, setAspectRatio] = useState('custom');
  const [region, setRegion] = useState<Rect | null>(null);
  // The overlay and the recorder's tool bar both hear Escape; the pick ends once.
  const ended = useRef(false);
  const cancel = () => {
    if (ended.current) return;
    ended.current = true;
    onCancel();
  };
  return (
    <>
      <SelectionOverlay
        screenshotData={image.data}
        width={image.width}
        height={image.height}
        mode="rectangle"
        isVideoMode
        aspectRatio={aspectRatio}
        onRegionChange={setRegion}
        onComplete={() => onComplete?.()}
        onCancel={cancel}
      />
      <div
        style={{
          position: 'fixed',
          left: 0,
          right: 0,
          bottom: 100,
          display: 'flex',
          justifyContent: 'center',
          zIndex: 10001,
          pointerEvents: 'none',
        }}
      >
        <div style={{ pointerEvents: 'auto' }}>
          <Toolbar
            kind={kind}
            region={region}
            aspectRatio={aspectRatio}
            onAspectRatioChange={setAspectRatio}
            onConfirm={onConfirm}
            onCancel={cancel}
          />
        </div>
      </div>
    </>
  );
}

export const GifRegionPicker = (props: RegionPickerProps) => <RegionPicker kind="gif" {...props} />;
export const VideoRegionPicker = (props: RegionPickerProps) => <RegionPicker kind="video" {...props} />;
