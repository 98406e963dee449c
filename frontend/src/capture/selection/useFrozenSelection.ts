// What both selection screens share: the frozen image decoded onto a canvas of its full size,
// the scale between canvas and window pixels, the selection held outside React (a pointer move
// schedules one paint and no render), the ready answer after the first real paint, the one
// completion a selection can have, and the way out.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { call, emit } from '../../core';
import { constrainToAspectRatio, type DragRect, type Point, type Rect } from './geometry';
import { paintSelection, type SelectionScene } from './paint';

const READY_EVENT = 'region-selection-ready' as const;
const READY_FALLBACK_MS = 100;
const RESCALE_AFTER_MS = 150;

type ShapeMode = SelectionScene['mode'];

interface FrozenSelectionOptions {
  screenshotData: string;
  width: number;
  height: number;
  mode: ShapeMode;
  picking: boolean;
  cornerSquares: boolean;
  aspectRatio?: string;
  /** Runs instead of the image when it cannot be decoded (the screen cancels). */
  onLoadFailed(): void;
}

interface Selection {
  rect: DragRect | null;
  path: Point[];
  dragging: boolean;
}

export function useFrozenSelection(o: FrozenSelectionOptions) {
  const canvasRef = useRef<HTMLCanvasElement | null>(null);
  const image = useRef<HTMLImageElement | null>(null);
  const selection = useRef<Selection>({ rect: null, path: [], dragging: false });
  const scale = useRef({ x: 1, y: 1 });
  const origin = useRef({ left: 0, top: 0 });
  const painted = useRef<Rect | null | undefined>(undefined);
  const frame = useRef<number | null>(null);
  const readySent = useRef(false);
  // Cancels a ready answer still on its way: a screen that is gone answers for nothing.
  const cancelReady = useRef<(() => void) | null>(null);
  const completed = useRef(false);
  const [loaded, setLoaded] = useState(false);
  const [dragging, setDragging] = useState(false);
  const live = useRef(o);
  live.current = o;

  const scene = useCallback((): SelectionScene => {
    const s = selection.current;
    return {
      mode: live.current.mode,
      rect: s.rect,
      path: s.path,
      dragging: s.dragging,
      picking: live.current.picking,
      cornerSquares: live.current.cornerSquares,
      scale: (scale.current.x + scale.current.y) / 2,
    };
  }, []);

  const paintNow = useCallback(
    (whole = false) => {
      const canvas = canvasRef.current;
      const img = image.current;
      if (!canvas || !img) return;
      const ctx = canvas.getContext('2d');
      if (!ctx) return;
      painted.current = paintSelection(
        ctx,
        img,
        { width: canvas.width, height: canvas.height },
        scene(),
        whole ? undefined : painted.current,
      );
      if (!readySent.current && !live.current.picking) {
        readySent.current = true;
        // The back end shows the window on this answer: after the paint has reached the screen
        // (two frames), or 100 ms, whichever is first.
        let second = 0;
        const send = () => {
          cancel();
          performance.mark('selection:ready');
          void emit(READY_EVENT, null).catch(() => undefined);
        };
        const first = requestAnimationFrame(() => (second = requestAnimationFrame(send)));
        const timer = setTimeout(send, READY_FALLBACK_MS);
        const cancel = () => {
          cancelReady.current = null;
          cancelAnimationFrame(first);
          cancelAnimationFrame(second);
          clearTimeout(timer);
        };
        cancelReady.current = cancel;
      }
    },
    [scene],
  );

  /** One paint per frame however many moves arrive. */
  const schedulePaint = useCallback(() => {
    if (frame.current !== null) return;
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      paintNow();
    });
  }, [paintNow]);

  const measure = useCallback(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const box = canvas.getBoundingClientRect();
    if (box.width > 0 && box.height > 0) scale.current = { x: canvas.width / box.width, y: canvas.height / box.height };
    origin.current = { left: box.left, top: box.top };
  }, []);

  useEffect(() => {
    let gone = false;
    const img = new Image();
    img.onload = () => {
      if (gone) return;
      image.current = img;
      performance.mark('selection:decoded');
      paintNow(true);
      setLoaded(true);
    };
    img.onerror = () => {
      if (gone) return;
      console.error('Failed to load screenshot data');
      live.current.onLoadFailed();
    };
    img.src = `data:image/png;base64,${o.screenshotData}`;
    return () => {
      gone = true;
      img.onload = null;
      img.onerror = null;
    };
  }, [o.screenshotData, paintNow]);

  useLayoutEffect(() => {
    measure();
    const later = setTimeout(measure, RESCALE_AFTER_MS);
    window.addEventListener('resize', measure);
    return () => {
      clearTimeout(later);
      window.removeEventListener('resize', measure);
      if (frame.current !== null) cancelAnimationFrame(frame.current);
      cancelReady.current?.();
    };
  }, [measure]);

  // A change of shape or ratio repaints the whole screen (rare, unlike pointer moves).
  useEffect(() => {
    if (!image.current) return;
    const s = selection.current;
    if (o.mode !== 'lasso' && s.rect && o.aspectRatio) {
      const end = constrainToAspectRatio(
        { x: s.rect.startX, y: s.rect.startY },
        { x: s.rect.endX, y: s.rect.endY },
        o.aspectRatio,
      );
      s.rect = { ...s.rect, endX: end.x, endY: end.y };
    }
    paintNow(true);
  }, [o.mode, o.aspectRatio, paintNow]);

  const toCanvas = useCallback((clientX: number, clientY: number): Point => {
    return {
      x: (clientX - origin.current.left) * scale.current.x,
      y: (clientY - origin.current.top) * scale.current.y,
    };
  }, []);

  const start = useCallback(
    (p: Point) => {
      const s = selection.current;
      if (live.current.mode === 'lasso') {
        s.path = [p];
        s.rect = null;
      } else {
        s.rect = { startX: p.x, startY: p.y, endX: p.x, endY: p.y };
        s.path = [];
      }
      s.dragging = true;
      setDragging(true);
      schedulePaint();
    },
    [schedulePaint],
  );

  const move = useCallback(
    (p: Point) => {
      const s = selection.current;
      if (!s.dragging) return false;
      if (live.current.mode === 'lasso') s.path.push(p);
      else if (s.rect) {
        const end = constrainToAspectRatio({ x: s.rect.startX, y: s.rect.startY }, p, live.current.aspectRatio);
        s.rect = { ...s.rect, endX: end.x, endY: end.y };
      }
      schedulePaint();
      return true;
    },
    [schedulePaint],
  );

  const stop = useCallback(() => {
    const s = selection.current;
    if (!s.dragging) return false;
    performance.mark('selection:release');
    s.dragging = false;
    setDragging(false);
    schedulePaint();
    return true;
  }, [schedulePaint]);

  /**
   * Runs `finish` for the first completion only: release, Enter and the full-screen button share
   * it, so a second one can neither complete again nor cancel the flow the first one started.
   */
  const completeOnce = useCallback((finish: () => Promise<void> | void) => {
    if (completed.current) return;
    completed.current = true;
    void finish();
  }, []);

  return {
    canvasRef,
    selection,
    loaded,
    dragging,
    toCanvas,
    start,
    move,
    stop,
    completeOnce,
    isCompleted: () => completed.current,
    repaint: () => paintNow(true),
  };
}

/** The black page behind the screen, without margins or scroll bars, while a screen is up. */
export function usePageBlack() {
  useLayoutEffect(() => {
    const { body, documentElement: html } = document;
    const saved = [body.style.margin, body.style.overflow, body.style.background, html.style.background];
    body.style.margin = '0';
    body.style.overflow = 'hidden';
    body.style.background = '#000';
    html.style.background = '#000';
    return () => {
      [body.style.margin, body.style.overflow, body.style.background, html.style.background] = saved;
    };
  }, []);
}

export async function cancelSelection(picking: boolean, onCancel: () => void) {
  if (!picking) await call('cancel_region_capture').catch((e: unknown) => console.error('Failed to cancel:', e));
  onCancel();
}

/** 32 × 32 cross of black 3 px and white 1 px lines with a small ring, hot spot in the middle. */
export const CROSSHAIR_CURSOR = `url("data:image/svg+xml,${encodeURIComponent(
  '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32"><g fill="none"><path d="M16 2v11M16 19v11M2 16h11M19 16h11" stroke="#000" stroke-width="3"/><path d="M16 2v11M16 19v11M2 16h11M19 16h11" stroke="#fff" stroke-width="1"/><circle cx="16" cy="16" r="3" stroke="#000" stroke-width="2"/><circle cx="16" cy="16" r="3" stroke="#fff" stroke-width="1"/></g></svg>',
)}") 16 16, crosshair`;

/** 24 × 24 white plus sign with a black core, hot spot in the middle. */
export const PLUS_CURSOR = `url("data:image/svg+xml,${encodeURIComponent(
  '<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24"><path d="M12 2v20M2 12h20" stroke="#fff" stroke-width="4"/><path d="M12 3v18M3 12h18" stroke="#000" stroke-width="1.5"/></svg>',
)}") 12 12, crosshair`;

/**
 * Every position one pointer move stands for. A page busy for a moment gets a single move for a
 * whole stretch of the pointer's way and keeps the positions in between as its coalesced events:
 * a lasso drawn from the last one alone cut straight across what the person drew.
 */
export function heardPoints(e: MouseEvent): Point[] {
  const pointer = e as Partial<PointerEvent>;
  const all = typeof pointer.getCoalescedEvents === 'function' ? pointer.getCoalescedEvents.call(e) : [];
  return (all.length > 0 ? all : [e]).map((c) => ({ x: c.clientX, y: c.clientY }));
}
