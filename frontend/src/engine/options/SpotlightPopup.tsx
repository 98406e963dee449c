// The spotlight tool's settings: the hole's shape and how far the rest of the picture dims.
import { Circle, Hexagon, Square, Trash2, Triangle } from 'lucide-react';
import type { RefObject } from 'react';
import type { SpotlightShape } from '../model';
import type { PlacementRect } from '../panels';
import { DIM_OPACITY_RANGE, SPOTLIGHT_SHAPE_ROWS } from './palettes';
import { LIGHT_FRAME } from './ShapesPopup';
import { PopupDivider, PopupRow, rectOf, TEAL, ToolPopupFrame } from './ToolPopupFrame';
import { sliderFill, toolPopupAnchor } from './toolPopups';
import { theme } from '../../theme/tokens';

export interface SpotlightSettings {
  shape: SpotlightShape;
  dimOpacity: number;
}

export interface SpotlightPopupProps {
  anchorRef: RefObject<HTMLElement | null>;
  anchorRect?: PlacementRect | null;
  avoidRect?: PlacementRect | null;
  settings: SpotlightSettings;
  onChange: (patch: Partial<SpotlightSettings>) => void;
  onClose: () => void;
  /** Given for a placed spotlight, which the popup can then remove. */
  onDelete?: () => void;
}

const ICONS = { circle: Circle, rectangle: Square, hexagon: Hexagon, triangle: Triangle } as const;
const [DIM_MIN, DIM_MAX] = DIM_OPACITY_RANGE;

export function SpotlightPopup(props: SpotlightPopupProps) {
  const { anchorRef, anchorRect, avoidRect, settings, onChange, onClose, onDelete } = props;
  const filled = `${sliderFill(settings.dimOpacity, DIM_MIN, DIM_MAX) * 100}%`;
  return (
    <ToolPopupFrame
      label="Spotlight"
      look={{ ...LIGHT_FRAME, minWidth: 220 }}
      anchorRef={anchorRef}
      getAnchorRect={() => toolPopupAnchor(anchorRect, avoidRect, rectOf(anchorRef.current))}
      preferredSide="top"
      avoidRects={avoidRect ? [avoidRect] : undefined}
      draggable={false}
      onClose={onClose}
    >
      {onDelete && (
        <>
          <div style={{ display: 'flex', alignItems: 'center', justifyContent: 'space-between', padding: '4px 8px' }}>
            <span style={{ fontWeight: 600 }}>Spotlight</span>
            <button
              type="button"
              title="Delete this spotlight"
              aria-label="Delete this spotlight"
              onClick={onDelete}
              style={{
                width: 28,
                height: 28,
                display: 'grid',
                placeItems: 'center',
                border: 'none',
                borderRadius: '50%',
                background: 'rgba(0,0,0,0.04)',
                color: theme.color.ink,
                cursor: 'pointer',
                padding: 0,
              }}
            >
              <Trash2 size={16} />
            </button>
          </div>
          <PopupDivider />
        </>
      )}
      {SPOTLIGHT_SHAPE_ROWS.map((row) => {
        const Icon = ICONS[row.value];
        return (
          <PopupRow
            key={row.value}
            icon={<Icon size={18} />}
            label={row.label}
            current={settings.shape === row.value}
            currentTint="rgba(0,0,0,0.06)"
            tintLabel="icon-and-label"
            onChoose={() => onChange({ shape: row.value })}
          />
        );
      })}
      <PopupDivider />
      <label style={{ display: 'flex', alignItems: 'center', gap: 10, padding: '8px 12px' }}>
        <span>Opacity</span>
        {/* A drawn track and thumb under a transparent native slider, which keeps the keys and the pointer. */}
        <span style={{ position: 'relative', flex: 1, height: 16, display: 'flex', alignItems: 'center' }}>
          <span
            style={{
              position: 'absolute',
              left: 0,
              right: 0,
              height: 4,
              borderRadius: 2,
              background: theme.color.line,
            }}
          />
          <span
            data-slider-fill
            style={{ position: 'absolute', left: 0, width: filled, height: 4, borderRadius: 2, background: TEAL }}
          />
          <span
            style={{
              position: 'absolute',
              left: `calc(${filled} - 7px)`,
              width: 14,
              height: 14,
              borderRadius: '50%',
              background: '#FFFFFF',
              border: `2px solid ${TEAL}`,
              boxSizing: 'border-box',
            }}
          />
          <input
            type="range"
            min={DIM_MIN}
            max={DIM_MAX}
            step={1}
            value={settings.dimOpacity}
            aria-label="Opacity"
            onChange={(e) => onChange({ dimOpacity: Number(e.target.value) })}
            style={{
              position: 'absolute',
              inset: 0,
              width: '100%',
              height: '100%',
              margin: 0,
              opacity: 0,
              cursor: 'pointer',
            }}
          />
        </span>
        <span style={{ minWidth: 36, textAlign: 'right' }}>{settings.dimOpacity}%</span>
      </label>
    </ToolPopupFrame>
  );
}
