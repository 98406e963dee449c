// The dark label bubble of the whiteboard's buttons: above the wrapped element, below it near the
// top of the window. Rendered into the body so no clipping ancestor cuts it off.
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { theme } from '../theme/tokens';

const GAP_PX = 8;
/** A wrapper whose top is closer than this to the window top shows its bubble below. */
const FLIP_BELOW_PX = 40;

interface TooltipPlace {
  left: number;
  top: number;
  below: boolean;
}

/** The bubble's anchor: the wrapper's horizontal centre, above it or (near the top) below it. */
export function tooltipPlace(box: { left: number; top: number; width: number; height: number }): TooltipPlace {
  const below = box.top < FLIP_BELOW_PX;
  return {
    left: box.left + box.width / 2,
    top: below ? box.top + box.height + GAP_PX : box.top - GAP_PX,
    below,
  };
}

export function WhiteboardTooltip({ text, children }: { text: string; children: ReactNode }) {
  const wrapper = useRef<HTMLSpanElement>(null);
  const [place, setPlace] = useState<TooltipPlace | null>(null);
  const [mounted, setMounted] = useState(false);
  useEffect(() => setMounted(true), []);
  return (
    <span
      ref={wrapper}
      style={{ display: 'inline-flex', position: 'relative' }}
      onMouseEnter={() => {
        const r = wrapper.current?.getBoundingClientRect();
        if (r) setPlace(tooltipPlace(r));
      }}
      onMouseLeave={() => setPlace(null)}
    >
      {children}
      {mounted &&
        place &&
        text &&
        createPortal(
          <div role="tooltip" data-whiteboard-tooltip="" style={bubble(place)}>
            {text}
            <span style={arrow(place.below)} />
          </div>,
          document.body,
        )}
    </span>
  );
}

function bubble(place: TooltipPlace): CSSProperties {
  return {
    position: 'fixed',
    left: place.left,
    top: place.top,
    transform: place.below ? 'translate(-50%, 0)' : 'translate(-50%, -100%)',
    padding: '6px 10px',
    background: theme.color.ink,
    color: '#FFFFFF',
    fontFamily: 'Inter, system-ui, sans-serif',
    fontSize: theme.font.small,
    fontWeight: 500,
    lineHeight: 1,
    letterSpacing: 0.1,
    borderRadius: theme.radius.small,
    boxShadow: '0 6px 16px rgba(31, 31, 32, 0.18), 0 2px 4px rgba(31, 31, 32, 0.12)',
    whiteSpace: 'nowrap',
    pointerEvents: 'none',
    zIndex: 99999,
  };
}

function arrow(below: boolean): CSSProperties {
  return {
    position: 'absolute',
    left: '50%',
    marginLeft: -5,
    width: 0,
    height: 0,
    borderLeft: '5px solid transparent',
    borderRight: '5px solid transparent',
    ...(below
      ? { top: -5, borderBottom: `5px solid ${theme.color.ink}` }
      : { bottom: -5, borderTop: `5px solid ${theme.color.ink}` }),
  };
}
