import { useCallback, useEffect, useRef, useState, type CSSProperties, type PointerEvent, type RefObject } from 'react';
import { applyDragOffset, clampDragMovement, DRAG_GRIP_MARGIN, type Offset } from './dragGrip';

export interface DragGripOptions {
  panelRef: RefObject<HTMLElement | null>;
  /** A change puts the panel back where it was placed. */
  resetKey?: unknown;
  margin?: number;
}

export interface GripHandlers {
  onPointerDown: (e: PointerEvent<HTMLElement>) => void;
  onPointerMove: (e: PointerEvent<HTMLElement>) => void;
  onPointerUp: (e: PointerEvent<HTMLElement>) => void;
}

export interface DragGripState {
  delta: Offset | null;
  isDragging: boolean;
  gripHandlers: GripHandlers;
  applyTo: (style: CSSProperties) => CSSProperties;
}

interface DragStart {
  x: number;
  y: number;
  offset: Offset;
  rect: { left: number; top: number; right: number; bottom: number };
}

/** Lets the user drag a floating panel away from its place by a grip. */
export function useDragGrip({ panelRef, resetKey, margin = DRAG_GRIP_MARGIN }: DragGripOptions): DragGripState {
  const [delta, setDelta] = useState<Offset | null>(null);
  const [isDragging, setDragging] = useState(false);
  const start = useRef<DragStart | null>(null);
  const deltaRef = useRef<Offset | null>(null);
  deltaRef.current = delta;

  useEffect(() => {
    start.current = null;
    setDragging(false);
    setDelta(null);
  }, [resetKey]);

  const onPointerDown = useCallback(
    (e: PointerEvent<HTMLElement>) => {
      e.preventDefault();
      e.stopPropagation();
      const panel = panelRef.current;
      const r = panel?.getBoundingClientRect();
      start.current = {
        x: e.clientX,
        y: e.clientY,
        offset: deltaRef.current ?? { dx: 0, dy: 0 },
        rect: r
          ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom }
          : { left: 0, top: 0, right: 0, bottom: 0 },
      };
      setDragging(true);
      try {
        e.currentTarget.setPointerCapture(e.pointerId);
      } catch {
        // Capture is a convenience; the drag works without it while the pointer stays on the grip.
      }
    },
    [panelRef],
  );

  const onPointerMove = useCallback(
    (e: PointerEvent<HTMLElement>) => {
      const s = start.current;
      if (!s) return;
      const move = clampDragMovement(
        { dx: e.clientX - s.x, dy: e.clientY - s.y },
        s.rect,
        { width: window.innerWidth, height: window.innerHeight },
        margin,
      );
      setDelta({ dx: s.offset.dx + move.dx, dy: s.offset.dy + move.dy });
    },
    [margin],
  );

  const onPointerUp = useCallback((e: PointerEvent<HTMLElement>) => {
    if (!start.current) return;
    start.current = null;
    setDragging(false);
    try {
      e.currentTarget.releasePointerCapture(e.pointerId);
    } catch {
      // Already released.
    }
  }, []);

  const applyTo = useCallback((style: CSSProperties) => applyDragOffset(style, delta), [delta]);
  return { delta, isDragging, gripHandlers: { onPointerDown, onPointerMove, onPointerUp }, applyTo };
}
