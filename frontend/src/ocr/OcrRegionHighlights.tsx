// The boxes over recognised lines: invisible until hovered or picked.

export interface OcrHighlightBox {
  sourceKey: string;
  regionId: string;
  left: number;
  top: number;
  width: number;
  height: number;
  /** Degrees clockwise about (pivotX, pivotY): the box turns with its picture. */
  rotation?: number;
  pivotX?: number;
  pivotY?: number;
}

export const boxKey = (box: { sourceKey: string; regionId: string }): string => `${box.sourceKey}:${box.regionId}`;

const LOOKS = {
  idle: { border: '1px solid transparent', background: 'transparent', boxShadow: 'none' },
  hovered: { border: '1px solid rgba(40, 151, 220, 0.5)', background: 'rgba(40, 151, 220, 0.1)', boxShadow: 'none' },
  selected: {
    border: '1px solid rgba(40, 151, 220, 0.95)',
    background: 'rgba(40, 151, 220, 0.18)',
    boxShadow: '0 0 0 1px rgba(40, 151, 220, 0.25)',
  },
} as const;

interface OcrRegionHighlightsProps {
  regions: readonly OcrHighlightBox[];
  hoveredKey: string | null;
  selectedKey: string | null;
}

export function OcrRegionHighlights({ regions, hoveredKey, selectedKey }: OcrRegionHighlightsProps) {
  if (regions.length === 0) return null;
  return (
    <div data-ocr-highlights="" style={{ position: 'absolute', inset: 0, zIndex: 20, pointerEvents: 'none' }}>
      {regions.map((box) => {
        const key = boxKey(box);
        const look = key === selectedKey ? LOOKS.selected : key === hoveredKey ? LOOKS.hovered : LOOKS.idle;
        return (
          <div
            key={key}
            data-ocr-box={key}
            data-state={key === selectedKey ? 'selected' : key === hoveredKey ? 'hovered' : 'idle'}
            style={{
              position: 'absolute',
              left: box.left,
              top: box.top,
              width: box.width,
              height: box.height,
              boxSizing: 'border-box',
              borderRadius: 4,
              ...(box.rotation
                ? {
                    transform: `rotate(${box.rotation}deg)`,
                    transformOrigin: `${(box.pivotX ?? 0) - box.left}px ${(box.pivotY ?? 0) - box.top}px`,
                  }
                : {}),
              transition: 'background-color 75ms, border-color 75ms, box-shadow 75ms',
              ...look,
            }}
          />
        );
      })}
    </div>
  );
}
