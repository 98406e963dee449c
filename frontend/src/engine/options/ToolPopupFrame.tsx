// The floating frame the effects, shapes and spotlight popups share: placement beside their tool,
// closing on Escape or a press elsewhere, the notch, and the row and badge looks.
import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { useDragGrip, useSmartPlacement, type PlacementRect, type Side } from '../panels';
import { inBody } from './barPlacement';
import { notchEdge } from './toolPopups';
import { theme } from '../../theme/tokens';

export const TEAL = theme.color.accent;
const FRAME_BORDER = '#E3E3E5';
const POPUP_GAP = 12;
const POPUP_MARGIN = 12;
const NOTCH = 12;

export const rectOf = (el: HTMLElement | null | undefined): PlacementRect | null => {
  const r = el?.getBoundingClientRect();
  return r ? { x: r.left, y: r.top, width: r.width, height: r.height } : null;
};

/** Frosted white: the effects popup is nearly opaque, the shapes and spotlight popups lighter. */
export interface FrameLook {
  alpha: number;
  blur: number;
  minWidth: number;
}

export interface ToolPopupFrameProps {
  label: string;
  look: FrameLook;
  anchorRef: RefObject<HTMLElement | null>;
  getAnchorRect: () => PlacementRect | null;
  preferredSide: Side;
  avoidRects?: readonly PlacementRect[];
  draggable: boolean;
  onClose: () => void;
  children: ReactNode;
}

/**
 * Escape is heard in the window's capture phase, ahead of the page's own key handlers, with its
 * default prevented so they can tell it was spent; a press anywhere but the popup and its tool
 * button closes it too. The press listener starts on the next tick: the press that opened the
 * popup is still travelling when the popup mounts and must not close it again.
 */
function useDismiss(
  popupRef: RefObject<HTMLElement | null>,
  anchorRef: RefObject<HTMLElement | null>,
  onClose: () => void,
) {
  const closeRef = useRef(onClose);
  closeRef.current = onClose;
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (e.key !== 'Escape') return;
      e.preventDefault();
      closeRef.current();
    };
    const onPress = (e: MouseEvent) => {
      const target = e.target as Node | null;
      if (target && (popupRef.current?.contains(target) || anchorRef.current?.contains(target))) return;
      closeRef.current();
    };
    window.addEventListener('keydown', onKey, true);
    const arm = setTimeout(() => document.addEventListener('mousedown', onPress, true), 0);
    return () => {
      window.removeEventListener('keydown', onKey, true);
      clearTimeout(arm);
      document.removeEventListener('mousedown', onPress, true);
    };
  }, [popupRef, anchorRef]);
}

function Notch({ edge, look }: { edge: 'left' | 'bottom'; look: FrameLook }) {
  const line = `1px solid ${FRAME_BORDER}`;
  const style: CSSProperties = {
    position: 'absolute',
    width: NOTCH,
    height: NOTCH,
    background: `rgba(255, 255, 255, ${look.alpha})`,
    transform: 'rotate(45deg)',
    pointerEvents: 'none',
    ...(edge === 'left'
      ? { left: -NOTCH / 2, top: `calc(50% - ${NOTCH / 2}px)`, borderLeft: line, borderBottom: line }
      : { bottom: -NOTCH / 2, left: `calc(50% - ${NOTCH / 2}px)`, borderRight: line, borderBottom: line }),
  };
  return <span aria-hidden="true" style={style} />;
}

export function ToolPopupFrame(props: ToolPopupFrameProps) {
  const { label, look, anchorRef, getAnchorRect, preferredSide, avoidRects, draggable, onClose, children } = props;
  const popupRef = useRef<HTMLDivElement | null>(null);
  useDismiss(popupRef, anchorRef, onClose);
  const placement = useSmartPlacement({
    isOpen: true,
    getAnchorRect,
    preferredSide,
    preferredAlign: 'center',
    gap: POPUP_GAP,
    margin: POPUP_MARGIN,
    ...(avoidRects ? { avoidRects } : {}),
  });
  const grip = useDragGrip({ panelRef: popupRef });
  // The background moves the popup; presses on its controls stay theirs.
  const onControl = (target: EventTarget) => (target as Element).closest?.('button, input') != null;
  const dragHandlers = draggable
    ? {
        onPointerDown: (e: PointerEvent<HTMLElement>) => {
          if (!onControl(e.target)) grip.gripHandlers.onPointerDown(e);
        },
        onPointerMove: grip.gripHandlers.onPointerMove,
        onPointerUp: grip.gripHandlers.onPointerUp,
      }
    : {};
  const frame: CSSProperties = {
    zIndex: 10300,
    boxSizing: 'border-box',
    minWidth: look.minWidth,
    padding: 4,
    borderRadius: 24,
    background: `rgba(255, 255, 255, ${look.alpha})`,
    backdropFilter: `blur(${look.blur}px)`,
    WebkitBackdropFilter: `blur(${look.blur}px)`,
    border: `1px solid ${FRAME_BORDER}`,
    boxShadow: '0px 15px 45px rgba(207, 207, 217, 0.5)',
    fontFamily: 'Inter, sans-serif',
    fontSize: theme.font.large,
    color: theme.color.ink,
    display: 'flex',
    flexDirection: 'column',
    gap: 2,
  };
  return inBody(
    <div
      ref={(el) => {
        popupRef.current = el;
        placement.floatingRef(el);
      }}
      role="dialog"
      aria-label={label}
      style={{ ...frame, ...grip.applyTo(placement.style), overflow: 'visible' }}
      {...dragHandlers}
    >
      <Notch edge={notchEdge(preferredSide)} look={look} />
      {children}
    </div>,
  );
}

export function KeyBadge({ text }: { text: string }) {
  return (
    <span
      style={{
        minWidth: 20,
        height: 20,
        padding: '0 5px',
        boxSizing: 'border-box',
        display: 'inline-flex',
        alignItems: 'center',
        justifyContent: 'center',
        borderRadius: theme.radius.small,
        border: '1px solid #D4D4D4',
        fontSize: 10,
        fontWeight: 600,
        opacity: 0.4,
      }}
    >
      {text}
    </span>
  );
}

/** One 44 px pill: icon and label, then whatever badges it carries at the right. */
export function PopupRow({
  icon,
  label,
  current,
  currentTint,
  tintLabel,
  badges,
  onChoose,
}: {
  icon: ReactNode;
  label: string;
  current: boolean;
  currentTint: string;
  /** Whether the badges take the current row's teal too, or only icon and label. */
  tintLabel: 'all' | 'icon-and-label';
  badges?: readonly string[];
  onChoose: () => void;
}) {
  const [hover, setHover] = useState(false);
  const teal = current ? TEAL : undefined;
  return (
    <button
      type="button"
      aria-pressed={current}
      onClick={onChoose}
      onMouseEnter={() => setHover(true)}
      onMouseLeave={() => setHover(false)}
      style={{
        height: 44,
        display: 'flex',
        alignItems: 'center',
        gap: 10,
        padding: '0 12px',
        border: 'none',
        borderRadius: 22,
        background: current ? currentTint : hover ? 'rgba(0,0,0,0.04)' : 'transparent',
        color: tintLabel === 'all' ? (teal ?? 'inherit') : 'inherit',
        font: 'inherit',
        cursor: 'pointer',
        textAlign: 'left',
      }}
    >
      <span style={{ display: 'inline-flex', color: teal }}>{icon}</span>
      <span style={{ flex: 1, color: teal }}>{label}</span>
      {badges && (
        <span style={{ display: 'inline-flex', gap: 4 }}>
          {badges.map((b, i) => (
            <KeyBadge key={i} text={b} />
          ))}
        </span>
      )}
    </button>
  );
}

export const PopupDivider = () => (
  <div role="separator" style={{ height: 1, background: theme.color.line, margin: '2px 8px' }} />
);
