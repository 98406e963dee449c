// The region pickers of the GIF and video recorders: the selection screen in region-picking mode
// under the recorder's tool bar, which confirms the region.
import { useRef, useState, type ComponentType } from 'react';
import type { CaptureResult } from '../../core';
import type { Rect } from './geometry';
import { SelectionOverlay } from './SelectionOverlay';
import { theme } from '../../theme/tokens';

/** What a recorder tool bar in its region mode receives from its picker. */
export interface RegionPickToolbarProps {
  kind: 'gif' | 'video';
  region: Rect | null;
  aspectRatio: string;
  onAspectRatioChange(ratio: string): void;
  onConfirm(region: Rect, settings?: unknown): void;
  onCancel(): void;
}

/**
 * RECORDER TOOL BAR SEAM: the recording feature passes its GIF and video tool bars as the
 * pickers' `toolbar`. Until then this bar confirms or cancels the picked region.
 */
export function RegionPickToolbarSeam({ region, onConfirm, onCancel }: RegionPickToolbarProps) {
  const button = (label: string, onClick: () => void, disabled = false) => (
    <button
      type="button"
      disabled={disabled}
      onClick={onClick}
      style={{
        height: 36,
        padding: '0 16px',
        borderRadius: theme.radius.large,
        border: 'none',
        font: '600 13px Inter, system-ui, sans-serif',
        background: label === 'Cancel' ? theme.color.surface : theme.color.accent,
        color: label === 'Cancel' ? theme.color.ink : '#FFFFFF',
        opacity: disabled ? 0.5 : 1,
        cursor: disabled ? 'default' : 'pointer',
      }}
    >
      {label}
    </button>
  );
  return (
    <div
      role="toolbar"
      style={{
        display: 'flex',
        gap: 8,
        padding: 8,
        borderRadius: 14,
        background: theme.color.panel,
        pointerEvents: 'auto',
      }}
    >
      <span style={{ alignSelf: 'center', font: '500 13px Inter, system-ui, sans-serif', padding: '0 8px' }}>
        {region ? `${region.width} × ${region.height}` : 'Drag to pick a region'}
      </span>
      {button('Record', () => region && onConfirm(region), !region)}
      {button('Cancel', onCancel)}
    </div>
  );
}

export interface RegionPickerProps {
  image: CaptureResult;
  onConfirm(region: Rect, settings?: unknown): void;
  onCancel(): void;
  onComplete?(): void;
  /** The recorder's tool bar (see RegionPickToolbarSeam). */
  toolbar?: ComponentType<RegionPickToolbarProps>;
}

function RegionPicker({
  kind,
  image,
  onConfirm,
  onCancel,
  onComplete,
  toolbar,
}: RegionPickerProps & { kind: 'gif' | 'video' }) {
  const [aspectRatio, setAspectRatio] = useState('custom');
  const [region, setRegion] = useState<Rect | null>(null);
  const Toolbar = toolbar ?? RegionPickToolbarSeam;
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
