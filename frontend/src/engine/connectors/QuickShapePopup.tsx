import { useEffect, useState, type CSSProperties, type PointerEvent } from 'react';
import { useSmartPlacement } from '../panels/useSmartPlacement';
import { QUICK_SHAPE_KINDS, type QuickShapeKind } from './quickShape';
import { theme } from '../../theme/tokens';

/** Where the popup completes a connector: its free end in item space and on screen. */
export interface QuickShapePopupState {
  x: number;
  y: number;
  displayX: number;
  displayY: number;
  arrowId: string;
}

export interface QuickShapePopupProps {
  popup: QuickShapePopupState | null;
  onSelect: (kind: QuickShapeKind) => void;
  onCancel: () => void;
  /**
   * Pinned under its screen point, centred on it, instead of placed where it fits (the
   * whiteboard's form); `displayX`/`displayY` are then window coordinates.
   */
  pinned?: boolean;
}

/** How far below its point a pinned popup sits, and its padding. */
const PINNED_GAP = 8;
const PINNED_PADDING = 8;

const POPUP_GAP = 16;
const BUTTON_SIZE = 36;
const ICON_SIZE = 24;
const ICON_INSET = 3;
const ICON_FILL = '#F3F4F6';
const ICON_STROKE = theme.color.secondaryText;
const MUTED = '#9CA3AF';

function KindIcon({ kind }: { kind: QuickShapeKind }) {
  const lo = ICON_INSET;
  const hi = ICON_SIZE - ICON_INSET;
  const mid = ICON_SIZE / 2;
  const r = mid - ICON_INSET;
  const common = { fill: ICON_FILL, stroke: ICON_STROKE, strokeWidth: 1.5 };
  let outline;
  if (kind === 'rectangle') outline = <rect x={lo} y={lo} width={hi - lo} height={hi - lo} rx={2} {...common} />;
  else if (kind === 'circle') outline = <circle cx={mid} cy={mid} r={r} {...common} />;
  else if (kind === 'triangle') outline = <polygon points={`${mid},${lo} ${hi},${hi} ${lo},${hi}`} {...common} />;
  else {
    const points = Array.from({ length: 6 }, (_, k) => {
      const a = (2 * Math.PI * k) / 6 - Math.PI / 2;
      return `${mid + r * Math.cos(a)},${mid + r * Math.sin(a)}`;
    }).join(' ');
    outline = <polygon points={points} {...common} />;
  }
  return (
    <svg width={ICON_SIZE} height={ICON_SIZE} viewBox={`0 0 ${ICON_SIZE} ${ICON_SIZE}`} aria-hidden>
      {outline}
    </svg>
  );
}

function KindButton({
  kind,
  label,
  onSelect,
}: {
  kind: QuickShapeKind;
  label: string;
  onSelect: (k: QuickShapeKind) => void;
}) {
  const [hover, setHover] = useState(false);
  return (
    <button
      type="button"
      title={label}
      aria-label={label}
      onClick={() => onSelect(kind)}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        width: BUTTON_SIZE,
        height: BUTTON_SIZE,
        display: 'flex',
        alignItems: 'center',
        justifyContent: 'center',
        border: 'none',
        borderRadius: theme.radius.small,
        background: hover ? ICON_FILL : 'transparent',
        cursor: 'pointer',
        padding: 0,
      }}
    >
      <KindIcon kind={kind} />
    </button>
  );
}

const stop = (e: PointerEvent) => e.stopPropagation();

/** Offers a shape to add at a connector's free end. */
export function QuickShapePopup({ popup, onSelect, onCancel, pinned = false }: QuickShapePopupProps) {
  const [cancelHover, setCancelHover] = useState(false);
  const { floatingRef, style } = useSmartPlacement({
    isOpen: popup !== null && !pinned,
    getAnchorRect: () => (popup ? { x: popup.displayX, y: popup.displayY, width: 0, height: 0 } : null),
    preferredSide: 'bottom',
    gap: POPUP_GAP,
    offset: 0,
  });

  useEffect(() => {
    if (!popup) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onCancel();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [popup, onCancel]);

  if (!popup) return null;
  const place: CSSProperties = pinned
    ? {
        position: 'fixed',
        left: popup.displayX,
        top: popup.displayY + PINNED_GAP,
        transform: 'translateX(-50%)',
        padding: PINNED_PADDING,
      }
    : { ...style, padding: 4 };
  return (
    <div
      ref={pinned ? undefined : floatingRef}
      data-testid="quick-shape-popup"
      onPointerDown={stop}
      onMouseDown={(e) => e.stopPropagation()}
      style={{
        ...place,
        background: '#FFFFFF',
        borderRadius: theme.radius.medium,
        boxShadow: '0 4px 24px rgba(0,0,0,0.18), 0 1px 4px rgba(0,0,0,0.08)',
        zIndex: 10000,
      }}
    >
      <div style={{ fontSize: 11, fontWeight: 500, color: ICON_STROKE, padding: '2px 4px' }}>Add shape</div>
      <div style={{ display: 'flex' }}>
        {QUICK_SHAPE_KINDS.map((k) => (
          <KindButton key={k.type} kind={k.type} label={k.label} onSelect={onSelect} />
        ))}
      </div>
      <button
        type="button"
        onClick={onCancel}
        onMouseEnter={() => setCancelHover(true)}
        onMouseLeave={() => setCancelHover(false)}
        style={{
          fontSize: 11,
          color: cancelHover ? ICON_STROKE : MUTED,
          background: 'none',
          border: 'none',
          cursor: 'pointer',
          padding: '2px 4px',
        }}
      >
        Cancel
      </button>
    </div>
  );
}
