// "Watermark color": the opacity track, the palette and the brand colours, under the swatch.
import { useEffect, useRef, type CSSProperties } from 'react';
import { DragGrip, useDragGrip } from '../../../engine/panels';
import { NumericControl } from './NumericControl';
import { BRAND_COLORS, isLightColor, PALETTE_ROWS, WATERMARK_LIGHTNESS } from '../../../theme/palette';
import { theme } from '../../../theme/tokens';

export interface WatermarkColorPopoverProps {
  /** Viewport point of the popover's top-left corner. */
  at: { x: number; y: number };
  color: string;
  opacity: number;
  onColor: (color: string) => void;
  onOpacity: (opacity: number) => void;
  onClose: () => void;
}

const CELL = 24;

function Swatch({
  color,
  chosen,
  onPick,
  title,
}: {
  color: string;
  chosen: boolean;
  onPick?: () => void;
  title?: string;
}) {
  const clear = color === 'transparent';
  const style: CSSProperties = {
    width: CELL,
    height: CELL,
    borderRadius: theme.radius.small,
    border: '1px solid #E4E4E4',
    padding: 0,
    cursor: clear ? 'not-allowed' : 'pointer',
    background: clear ? `repeating-conic-gradient(#D4D4D4 0% 25%, ${theme.color.white} 0% 50%) 0 0 / 8px 8px` : color,
    color: isLightColor(color, WATERMARK_LIGHTNESS) ? theme.color.ink : theme.color.white,
    fontSize: theme.font.body,
  };
  return (
    <button
      type="button"
      title={title ?? color}
      aria-label={title ?? color}
      disabled={clear}
      onClick={onPick}
      style={style}
    >
      {chosen ? '✓' : ''}
    </button>
  );
}

export function WatermarkColorPopover({ at, color, opacity, onColor, onOpacity, onClose }: WatermarkColorPopoverProps) {
  const panel = useRef<HTMLDivElement>(null);
  const grip = useDragGrip({ panelRef: panel });

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.stopPropagation();
        onClose();
      }
    };
    const onPress = (e: MouseEvent) => {
      if (panel.current && !panel.current.contains(e.target as Node)) onClose();
    };
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('mousedown', onPress, true);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      window.removeEventListener('mousedown', onPress, true);
    };
  }, [onClose]);

  const chosen = color.toUpperCase();
  return (
    <div
      ref={panel}
      role="dialog"
      aria-label="Watermark color"
      style={grip.applyTo({
        position: 'fixed',
        left: at.x,
        top: at.y,
        width: 304,
        zIndex: 10500,
        background: theme.color.white,
        borderRadius: 16,
        boxShadow: '0 8px 32px rgba(0,0,0,0.18)',
        padding: 12,
        boxSizing: 'border-box',
      })}
    >
      <DragGrip handlers={grip.gripHandlers} />
      <NumericControl label="Opacity" unit="%" min={0} max={100} value={opacity} onChange={onOpacity} />
      <div style={{ display: 'grid', gridTemplateColumns: `repeat(9, ${CELL}px)`, gap: 6, marginTop: 12 }}>
        {PALETTE_ROWS.flat().map((c, i) => (
          <Swatch
            key={`${c}-${i}`}
            color={c}
            title={c === 'transparent' ? 'Transparent' : undefined}
            chosen={c.toUpperCase() === chosen}
            onPick={() => onColor(c)}
          />
        ))}
      </div>
      <div style={{ marginTop: 12, fontSize: theme.font.body, color: theme.color.label }}>Brand color</div>
      <div style={{ display: 'flex', gap: 6, marginTop: 6 }}>
        {/* The brand colours are fixed: the add button has no action. */}
        <button
          type="button"
          title="Add brand color"
          aria-label="Add brand color"
          style={{
            width: CELL,
            height: CELL,
            borderRadius: theme.radius.small,
            border: `1px dashed ${theme.color.faint}`,
            background: theme.color.white,
            cursor: 'pointer',
          }}
        >
          +
        </button>
        {BRAND_COLORS.map((c) => (
          <Swatch key={c} color={c} chosen={c === chosen} onPick={() => onColor(c)} />
        ))}
      </div>
    </div>
  );
}
