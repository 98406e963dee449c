// A small dark bubble above the wrapped element while the pointer is over it (under it in the
// window's top row).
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
  /** The bubble hangs under the element: there is no room for it above, under the window's top. */
  below?: boolean;
}

/** Room a one-line bubble needs above an element, in px. */
const BUBBLE_ROOM_PX = 28;

/**
 * Where the bubble's bottom centre goes (its top centre when below), read once from the wrapper's
 * box when hovering starts. Above the window's top edge it could not be seen, so an element in the
 * top row gets it underneath.
 */
export const tooltipAnchor = (box: Pick<DOMRect, 'top' | 'left' | 'width' | 'height'>): TooltipAnchor =>
  box.top - TOOLTIP_GAP_PX - BUBBLE_ROOM_PX < 0
    ? { top: box.top + box.height + TOOLTIP_GAP_PX, left: box.left + box.width / 2, below: true }
    : { top: box.top - TOOLTIP_GAP_PX, left: box.left + box.width / 2 };

const placementOf = (anchor: TooltipAnchor) => (anchor.below ? 'translate(-50%, 0)' : PLACEMENT);

export function tooltipBubbleStyle(anchor: TooltipAnchor, darkScheme: boolean): CSSProperties {
  return {
    position: 'fixed',
    top: anchor.top,
    left: anchor.left,
    zIndex: TOOLTIP_Z_INDEX,
    transform: `${placementOf(anchor)} scale(1)`,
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
    const placement = placementOf(anchor);
    ref.current?.animate?.([{ transform: `${placement} scale(0.98)` }, { transform: `${placement} scale(1)` }], {
      duration: GROW_MS,
      easing: GROW_EASING,
      fill: 'forwards',
    });
  }, [anchor]);
  return createPortal(
    <div ref={ref} role="tooltip" style={tooltipBubbleStyle(anchor, prefersDark())}>
      {text}
    </div>,
    document.body,
  );
}

/** The one bubble on screen: showing another takes it down. */
let hideShown: (() => void) | null = null;

export function Tooltip({ children, text }: { children?: ReactNode; text: string }) {
  const wrapper = useRef<HTMLSpanElement>(null);
  const [mounted, setMounted] = useState(false);
  const [anchor, setAnchor] = useState<TooltipAnchor | null>(null);
  useEffect(() => setMounted(true), []);

  const enter = () => {
    const box = wrapper.current?.getBoundingClientRect();
    if (!box) return;
    hideShown?.();
    setAnchor(tooltipAnchor(box));
  };

  // A leave is not always told: the window hides for a capture, a dialog opens under a still
  // pointer, or the pointer leaves the small window too fast. Any of these takes the bubble down.
  const shown = anchor !== null;
  useEffect(() => {
    if (!shown) return;
    const hide = () => setAnchor(null);
    hideShown = hide;
    const onMove = (e: PointerEvent) => {
      if (!(e.target instanceof Node) || !wrapper.current?.contains(e.target)) hide();
    };
    const onVisibility = () => document.visibilityState !== 'visible' && hide();
    window.addEventListener('blur', hide);
    window.addEventListener('pointerdown', hide, true);
    window.addEventListener('pointermove', onMove, true);
    document.documentElement.addEventListener('mouseleave', hide);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      if (hideShown === hide) hideShown = null;
      window.removeEventListener('blur', hide);
      window.removeEventListener('pointerdown', hide, true);
      window.removeEventListener('pointermove', onMove, true);
      document.documentElement.removeEventListener('mouseleave', hide);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, [shown]);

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
