// A small dark bubble above the wrapped element while the pointer is over it.
import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { theme } from '../theme/tokens';

/** Gap between the element's top edge and the bubble's bottom edge, in px. */
const TOOLTIP_GAP_PX = 8;
const TOOLTIP_Z_INDEX = 99999;
const GROW_MS = 120;
const GROW_EASING = 'cubic-bezier(0.16, 1, 0.3, 1)';
const PLACEMENT = 'translate(-50%, -100%)';

export interface TooltipAnchor {
  top: number;
  left: number;
}

/** Where the bubble's bottom centre goes, read once from the wrapper's box when hovering starts. */
export const tooltipAnchor = (box: Pick<DOMRect, 'top' | 'left' | 'width'>): TooltipAnchor => ({
  top: box.top - TOOLTIP_GAP_PX,
  left: box.left + box.width / 2,
});

export function tooltipBubbleStyle(anchor: TooltipAnchor, darkScheme: boolean): CSSProperties {
  return {
    position: 'fixed',
    top: anchor.top,
    left: anchor.left,
    zIndex: TOOLTIP_Z_INDEX,
    transform: `${PLACEMENT} scale(1)`,
    padding: '4px 8px',
    fontSize: 11,
    fontWeight: 600,
    letterSpacing: '0.025em',
    color: darkScheme ? theme.color.ink : theme.color.white,
    background: darkScheme ? '#F4F4F5' : theme.color.ink,
    borderRadius: theme.radius.small,
    boxShadow: '0 4px 6px -1px rgba(0, 0, 0, 0.1), 0 2px 4px -2px rgba(0, 0, 0, 0.1)',
    pointerEvents: 'none',
    whiteSpace: 'nowrap',
  };
}

const prefersDark = (): boolean =>
  typeof window !== 'undefined' &&
  typeof window.matchMedia === 'function' &&
  window.matchMedia('(prefers-color-scheme: dark)').matches;

function Bubble({ text, anchor }: { text: string; anchor: TooltipAnchor }) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    ref.current?.animate?.([{ transform: `${PLACEMENT} scale(0.98)` }, { transform: `${PLACEMENT} scale(1)` }], {
      duration: GROW_MS,
      easing: GROW_EASING,
      fill: 'forwards',
    });
  }, []);
  return createPortal(
    <div ref={ref} role="tooltip" style={tooltipBubbleStyle(anchor, prefersDark())}>
      {text}
    </div>,
    document.body,
  );
}

export function Tooltip({ children, text }: { children?: ReactNode; text: string }) {
  const wrapper = useRef<HTMLSpanElement>(null);
  const [mounted, setMounted] = useState(false);
  const [anchor, setAnchor] = useState<TooltipAnchor | null>(null);
  useEffect(() => setMounted(true), []);

  const enter = () => {
    const box = wrapper.current?.getBoundingClientRect();
    if (box) setAnchor(tooltipAnchor(box));
  };

  return (
    <span
      ref={wrapper}
      style={{ position: 'relative', display: 'inline-flex' }}
      onPointerEnter={enter}
      onPointerLeave={() => setAnchor(null)}
    >
      {children}
      {mounted && anchor && <Bubble text={text} anchor={anchor} />}
    </span>
  );
}
