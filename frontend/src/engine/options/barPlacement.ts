// Where an item's option bar stands: hung on one screen point of its item, placed above it like any
// floating panel in the editor or pinned above it on the whiteboard, moved by its grip, and rendered
// into the page body. What the bar holds is in barWidgets.
import { createPortal } from 'react-dom';
import {
  useEffect,
  useRef,
  useState,
  type CSSProperties,
  type PointerEvent,
  type ReactNode,
  type RefObject,
} from 'react';
import { useSmartPlacement } from '../panels';
import type { StoreKind } from '../store/state';

/** Whiteboard bars sit centred on the item, `rise` pixels above it and never above 8. */
function barPosition(position: { x: number; y: number }, rise: number): { left: number; top: number } {
  return { left: position.x, top: Math.max(8, position.y - rise) };
}

/** The bar's anchor point after a grip drag: the pointer less the offset it was grabbed at. */
function draggedAnchor(grab: { dx: number; dy: number }, pointer: { x: number; y: number }): { x: number; y: number } {
  return { x: pointer.x - grab.dx, y: pointer.y - grab.dy };
}

export interface ItemBar {
  ref: (el: HTMLDivElement | null) => void;
  barRef: RefObject<HTMLDivElement | null>;
  style: CSSProperties;
  grip: {
    onPointerDown(e: PointerEvent<HTMLElement>): void;
    onPointerMove(e: PointerEvent<HTMLElement>): void;
    onPointerUp(e: PointerEvent<HTMLElement>): void;
  };
}

/**
 * Where a bar stands and how its grip moves it. The bar hangs on one point, the item's `position`
 * until the grip has dragged it; the editor's copy is placed above that point like any floating
 * panel, the whiteboard's is pinned `rise` pixels above it.
 */
export function useItemBar(
  kind: StoreKind,
  position: { x: number; y: number },
  rise: number,
  /** Pins the bar's left edge, not its centre, on the point, on either surface. */
  pin: 'centre' | 'left' = 'centre',
): ItemBar {
  const smart = kind === 'editor' && pin === 'centre';
  const barRef = useRef<HTMLDivElement | null>(null);
  const [dragged, setDragged] = useState<{ x: number; y: number } | null>(null);
  const anchor = dragged ?? position;
  const anchorRef = useRef(anchor);
  anchorRef.current = anchor;
  const grab = useRef<{ dx: number; dy: number } | null>(null);
  const placement = useSmartPlacement({
    isOpen: smart,
    getAnchorRect: () => ({ x: anchorRef.current.x, y: anchorRef.current.y, width: 0, height: 0 }),
    preferredSide: 'top',
    preferredAlign: 'center',
    gap: 20,
    margin: 12,
  });
  const grip: ItemBar['grip'] = {
    onPointerDown(e) {
      e.preventDefault();
      e.stopPropagation();
      grab.current = { dx: e.clientX - anchorRef.current.x, dy: e.clientY - anchorRef.current.y };
      try {
        e.currentTarget.setPointerCapture(e.pointerId);
      } catch {
        // Without capture the drag still works while the pointer stays on the grip.
      }
    },
    onPointerMove(e) {
      if (grab.current) setDragged(draggedAnchor(grab.current, { x: e.clientX, y: e.clientY }));
    },
    onPointerUp(e) {
      if (!grab.current) return;
      grab.current = null;
      try {
        e.currentTarget.releasePointerCapture(e.pointerId);
      } catch {
        // Already released.
      }
    },
  };
  const style: CSSProperties = smart
    ? placement.style
    : pin === 'left'
      ? barPosition(anchor, rise)
      : { ...barPosition(anchor, rise), transform: 'translateX(-50%)' };
  return {
    ref: (el) => {
      barRef.current = el;
      placement.floatingRef(el);
    },
    barRef,
    style,
    grip,
  };
}

/** While a sub-panel is open, a mouse press anywhere but the bar and its panels closes it. */
export function useCloseOnOutsidePress(barRef: RefObject<HTMLElement | null>, open: boolean, close: () => void): void {
  const closeRef = useRef(close);
  closeRef.current = close;
  useEffect(() => {
    if (!open) return;
    const onPress = (e: MouseEvent) => {
      if (!barRef.current?.contains(e.target as Node)) closeRef.current();
    };
    document.addEventListener('mousedown', onPress);
    return () => document.removeEventListener('mousedown', onPress);
  }, [barRef, open]);
}

/** The window's height, kept current so that sub-panel sides are recomputed on resize. */
export function useWindowHeight(): number {
  const [height, setHeight] = useState(() => (typeof window === 'undefined' ? 0 : window.innerHeight));
  useEffect(() => {
    const onResize = () => setHeight(window.innerHeight);
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return height;
}

/** Bars are rendered into the page body so no canvas container clips them. */
export const inBody = (node: ReactNode) => (typeof document === 'undefined' ? node : createPortal(node, document.body));
