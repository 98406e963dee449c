// A floating grid of swatches with an opacity slider; it only reports choices, the caller applies them.
import { useEffect, useRef, useState, type CSSProperties, type MouseEvent as ReactMouseEvent } from 'react';
import { createPortal } from 'react-dom';
import { engineLog } from '../log';
import { DragGrip, useDragGrip, useSmartPlacement, type AnchorRect, type Align, type Side } from '../panels';
import { BRAND_COLORS, isLightColor } from '../../theme/palette';
import { formatSwatchColor, parseSwatchColor, swatchPalette, type SwatchCell } from './palette';
import { theme } from '../../theme/tokens';

export type SwatchSource = 'swatch' | 'opacity';

export interface SwatchColorDialogProps {
  isOpen: boolean;
  initialColor: string;
  onColorChange: (value: string, source: SwatchSource) => void;
  onClose: () => void;
  /** The control that opened it, or a fixed point. */
  anchor?: { current: HTMLElement | null } | null;
  position?: { x: number; y: number } | null;
  preferredSide?: Side;
  preferredAlign?: Align;
  allowNoColor?: boolean;
  onNoColor?: () => void;
  /** The editor's copy has a footer and closes on Escape; the whiteboard's has neither. */
  variant?: 'editor' | 'whiteboard';
}

/** Presses outside count only this long after opening, so the opening click does not close it. */
const OUTSIDE_PRESS_DELAY_MS = 100;
const CELL = 24;
const TEAL = theme.color.accent;
const DARK = theme.color.ink;

const panelStyle: CSSProperties = {
  width: 176,
  zIndex: 10300,
  background: '#FFFFFF',
  border: `1px solid ${theme.color.line}`,
  borderRadius: theme.radius.card,
  boxShadow: '0px 10px 30px rgba(207, 207, 217, 0.6)',
  fontFamily: 'Inter, sans-serif',
  fontSize: theme.font.small,
  color: DARK,
  overflow: 'hidden',
};

function Check({ dark }: { dark: boolean }) {
  return (
    <svg width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
      <path
        d="M2.5 6.2 5 8.5 9.5 3.5"
        fill="none"
        stroke={dark ? DARK : '#FFFFFF'}
        strokeWidth="1.8"
        strokeLinecap="round"
        strokeLinejoin="round"
      />
    </svg>
  );
}

function Swatch({
  cell,
  current,
  onPick,
  label,
}: {
  cell: SwatchCell;
  current: string;
  onPick: () => void;
  label: string;
}) {
  const chosen = cell.color !== null && cell.color === current;
  const style: CSSProperties = {
    width: CELL,
    height: CELL,
    borderRadius: theme.radius.medium,
    padding: 0,
    cursor: 'pointer',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
    background: cell.color ?? '#FFFFFF',
    border: cell.border ? `1.5px solid ${cell.border}` : cell.color === null ? `1px solid ${theme.color.line}` : 'none',
    position: 'relative',
    overflow: 'hidden',
  };
  return (
    <button type="button" aria-label={label} title={label} style={style} onClick={onPick}>
      {cell.color === null && (
        <svg width={CELL} height={CELL} style={{ position: 'absolute', inset: 0 }} aria-hidden="true">
          <line x1="3" y1={CELL - 3} x2={CELL - 3} y2="3" stroke="#E95E5E" strokeWidth="1.5" />
        </svg>
      )}
      {chosen && <Check dark={Boolean(cell.border) || isLightColor(cell.color as string)} />}
    </button>
  );
}

export function SwatchColorDialog(props: SwatchColorDialogProps) {
  const {
    isOpen,
    initialColor,
    onColorChange,
    onClose,
    anchor,
    position,
    allowNoColor = false,
    onNoColor,
    variant = 'editor',
  } = props;
  const [value, setValue] = useState(() => parseSwatchColor(initialColor));
  const panelRef = useRef<HTMLDivElement | null>(null);
  const openedAt = useRef(0);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  // Each opening starts from the caller's colour.
  useEffect(() => {
    if (isOpen) {
      setValue(parseSwatchColor(initialColor));
      openedAt.current = performance.now();
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isOpen]);

  const getAnchorRect = (): AnchorRect | null => {
    const element = anchor?.current;
    if (element) {
      const r = element.getBoundingClientRect();
      return { x: r.left, y: r.top, width: r.width, height: r.height };
    }
    return position ? { x: position.x, y: position.y, width: 0, height: 0 } : null;
  };
  const placement = useSmartPlacement({
    isOpen,
    getAnchorRect,
    preferredSide: props.preferredSide ?? 'bottom',
    preferredAlign: props.preferredAlign ?? 'start',
    gap: 8,
    margin: 12,
    followAnchor: false,
  });
  const grip = useDragGrip({ panelRef, resetKey: isOpen });

  useEffect(() => {
    if (!isOpen) return;
    const onPress = (e: PointerEvent) => {
      if (performance.now() - openedAt.current < OUTSIDE_PRESS_DELAY_MS) return;
      if (panelRef.current && !panelRef.current.contains(e.target as Node)) closeRef.current();
    };
    const onKey = (e: KeyboardEvent) => {
      if (variant === 'editor' && e.key === 'Escape') {
        e.stopPropagation();
        closeRef.current();
      }
    };
    window.addEventListener('pointerdown', onPress, true);
    window.addEventListener('keydown', onKey, true);
    return () => {
      window.removeEventListener('pointerdown', onPress, true);
      window.removeEventListener('keydown', onKey, true);
    };
  }, [isOpen, variant]);

  if (!isOpen || typeof document === 'undefined') return null;

  const pick = (color: string) => {
    setValue((v) => ({ ...v, color }));
    const reported = formatSwatchColor(color, value.opacity);
    if (variant === 'editor') engineLog(`Color swatch clicked: ${reported}`);
    onColorChange(reported, 'swatch');
  };
  const setOpacity = (opacity: number) => {
    setValue((v) => ({ ...v, opacity }));
    onColorChange(formatSwatchColor(value.color, opacity), 'opacity');
  };
  const keepFocus = (e: ReactMouseEvent) => {
    const target = e.target as HTMLElement;
    if (target.tagName !== 'INPUT' || (target as HTMLInputElement).type === 'range') e.preventDefault();
  };
  const stop = (e: { stopPropagation: () => void }) => e.stopPropagation();

  return createPortal(
    <div
      ref={(el) => {
        panelRef.current = el;
        placement.floatingRef(el);
      }}
      className="text-color-picker-dialog"
      style={{ ...panelStyle, ...grip.applyTo(placement.style) }}
      onMouseDown={(e) => {
        keepFocus(e);
        stop(e);
      }}
      onPointerDown={stop}
      onClick={stop}
    >
      <DragGrip handlers={grip.gripHandlers} />
      <div style={{ padding: 10, display: 'flex', flexDirection: 'column', gap: 8 }}>
        <label style={{ display: 'flex', justifyContent: 'space-between' }}>
          <span>Opacity</span>
          <span>{value.opacity}%</span>
        </label>
        <input
          type="range"
          min={0}
          max={100}
          value={value.opacity}
          aria-label="Opacity"
          onChange={(e) => setOpacity(Number(e.target.value))}
          style={{ accentColor: TEAL, background: theme.color.line }}
        />
        <div
          style={{
            display: 'grid',
            gridTemplateColumns: `repeat(5, ${CELL}px)`,
            gap: 6,
            justifyContent: 'space-between',
          }}
        >
          {swatchPalette.flat().map((cell, i) => (
            <Swatch
              key={i}
              cell={cell}
              current={value.color}
              label={cell.color === null ? 'No color' : `Color ${cell.color}`}
              onPick={() => {
                if (cell.color !== null) pick(cell.color);
                else if (allowNoColor) onNoColor?.();
              }}
            />
          ))}
        </div>
        <div>Brand color</div>
        <div style={{ display: 'flex', gap: 6, alignItems: 'center' }}>
          <button
            type="button"
            aria-label="Add brand color"
            title="Add brand color"
            style={{
              width: CELL,
              height: CELL,
              borderRadius: theme.radius.medium,
              border: `1px dashed ${theme.color.faint}`,
              background: '#FFFFFF',
            }}
          >
            +
          </button>
          {BRAND_COLORS.map((color) => (
            <Swatch
              key={color}
              cell={{ color }}
              current={value.color}
              label={`Brand color ${color}`}
              onPick={() => pick(color)}
            />
          ))}
        </div>
      </div>
      {variant === 'editor' && (
        <div
          style={{
            display: 'flex',
            justifyContent: 'space-between',
            alignItems: 'center',
            padding: '8px 10px',
            borderTop: `1px solid ${theme.color.line}`,
            color: theme.color.muted,
          }}
        >
          <span>ESC to close</span>
          <button
            type="button"
            onClick={onClose}
            style={{
              border: 'none',
              background: TEAL,
              color: '#FFFFFF',
              borderRadius: theme.radius.medium,
              padding: '4px 10px',
              cursor: 'pointer',
            }}
          >
            Done
          </button>
        </div>
      )}
    </div>,
    document.body,
  );
}
