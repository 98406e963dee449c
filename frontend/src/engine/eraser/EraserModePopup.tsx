// The bar above the tool strip's eraser button that switches between the full and partial eraser.
import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from 'react';
import { createPortal } from 'react-dom';
import type { EraserMode } from './gesture';
import { theme } from '../../theme/tokens';

export const ERASER_MODES: readonly { mode: EraserMode; label: string }[] = [
  { mode: 'full', label: 'Full Eraser (E)' },
  { mode: 'partial', label: 'Partial Eraser (Shift+E)' },
];

/** The bar's bottom centre sits this far above the anchor's top. */
const ABOVE_ANCHOR = 14;

export interface EraserModePopupProps {
  anchorRef: RefObject<HTMLElement | null>;
  mode: EraserMode;
  onModeChange: (mode: EraserMode) => void;
  onClose: () => void;
}

function ModeIcon({ mode }: { mode: EraserMode }) {
  return (
    <svg
      width="20"
      height="20"
      viewBox="0 0 20 20"
      aria-hidden="true"
      fill="none"
      stroke={theme.color.ink}
      strokeWidth="1.5"
      strokeLinejoin="round"
    >
      <path d="M7 16h9M3.5 12.5l7-7a1.5 1.5 0 0 1 2 0l3 3a1.5 1.5 0 0 1 0 2L11 15H7z" />
      {mode === 'partial' && <circle cx="6" cy="6" r="3" strokeDasharray="2 1.5" />}
    </svg>
  );
}

export function EraserModePopup({ anchorRef, mode, onModeChange, onClose }: EraserModePopupProps) {
  const barRef = useRef<HTMLDivElement | null>(null);
  const [at, setAt] = useState<{ x: number; y: number } | null>(null);
  const [hovered, setHovered] = useState<EraserMode | null>(null);
  const closeRef = useRef(onClose);
  closeRef.current = onClose;

  useLayoutEffect(() => {
    const place = () => {
      const r = anchorRef.current?.getBoundingClientRect();
      if (r) setAt({ x: r.left + r.width / 2, y: r.top - ABOVE_ANCHOR });
    };
    place();
    window.addEventListener('resize', place);
    window.addEventListener('scroll', place, true);
    return () => {
      window.removeEventListener('resize', place);
      window.removeEventListener('scroll', place, true);
    };
  }, [anchorRef]);

  useEffect(() => {
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node;
      // A press on the eraser button itself is the tool strip's to handle.
      if (barRef.current?.contains(target) || anchorRef.current?.contains(target)) return;
      closeRef.current();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [anchorRef]);

  if (!at || typeof document === 'undefined') return null;
  return createPortal(
    <div
      ref={barRef}
      role="toolbar"
      aria-label="Eraser mode"
      style={{
        position: 'fixed',
        left: at.x,
        top: at.y,
        transform: 'translate(-50%, -100%)',
        zIndex: 10000,
        display: 'flex',
        gap: 3,
        padding: 3,
        background: '#FFFFFF',
        border: `1px solid ${theme.color.line}`,
        borderRadius: theme.radius.card,
        boxShadow: '0 10px 30px rgba(207,207,217,0.6)',
      }}
    >
      {ERASER_MODES.map(({ mode: m, label }) => (
        <div key={m} style={{ position: 'relative' }}>
          <button
            type="button"
            aria-label={label}
            aria-pressed={m === mode}
            onClick={() => onModeChange(m)}
            onMouseEnter={() => setHovered(m)}
            onMouseLeave={() => setHovered((h) => (h === m ? null : h))}
            style={{
              width: 36,
              height: 36,
              border: 'none',
              borderRadius: 9,
              cursor: 'pointer',
              display: 'flex',
              alignItems: 'center',
              justifyContent: 'center',
              background: m === mode ? theme.color.surface : 'transparent',
            }}
          >
            <ModeIcon mode={m} />
          </button>
          {hovered === m && (
            <div
              role="tooltip"
              style={{
                position: 'absolute',
                bottom: '100%',
                left: '50%',
                transform: 'translate(-50%, -8px)',
                whiteSpace: 'nowrap',
                background: '#FFFFFF',
                border: '1px solid #72C0A6',
                borderRadius: theme.radius.medium,
                padding: '7px 15px',
                fontSize: theme.font.large,
                color: theme.color.ink,
                pointerEvents: 'none',
              }}
            >
              {label}
              <span
                style={{
                  position: 'absolute',
                  left: '50%',
                  top: '100%',
                  width: 8,
                  height: 8,
                  background: '#FFFFFF',
                  borderRight: '1px solid #72C0A6',
                  borderBottom: '1px solid #72C0A6',
                  transform: 'translate(-50%, -4px) rotate(45deg)',
                }}
              />
            </div>
          )}
        </div>
      ))}
    </div>,
    document.body,
  );
}
