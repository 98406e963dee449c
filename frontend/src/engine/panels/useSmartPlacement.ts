import { useCallback, useEffect, useRef, useState, type CSSProperties } from 'react';
import {
  computePlacement,
  DEFAULT_GAP,
  DEFAULT_MARGIN,
  placementDiffers,
  placementMovedEnough,
  placeWithinBoundary,
  type Align,
  type Placement,
  type PlacementRect,
  type Side,
} from './placement';

/** A rectangle as x/y/width/height, or as the left/top/right/bottom of a boundary. */
export type AnchorRect = PlacementRect | { left: number; top: number; right: number; bottom: number };

export interface SmartPlacementOptions {
  isOpen: boolean;
  getAnchorRect: () => AnchorRect | null | undefined;
  preferredSide?: Side;
  preferredAlign?: Align;
  gap?: number;
  margin?: number;
  followAnchor?: boolean;
  // The full form, for panels that must keep inside a boundary and clear of other panels.
  boundary?: AnchorRect | (() => AnchorRect | null | undefined);
  avoidRects?: readonly AnchorRect[] | (() => readonly AnchorRect[]);
  offset?: number;
  minUpdateDelta?: number;
}

export interface SmartPlacement {
  floatingRef: (element: HTMLElement | null) => void;
  style: CSSProperties;
  side: Side | null;
  ready: boolean;
}

const DEFAULT_MIN_UPDATE_DELTA = 0.5;

export function toRect(r: AnchorRect): PlacementRect {
  if ('width' in r) return { x: r.x, y: r.y, width: r.width, height: r.height };
  return { x: r.left, y: r.top, width: r.right - r.left, height: r.bottom - r.top };
}

const isFullForm = (o: SmartPlacementOptions) =>
  o.boundary !== undefined || o.avoidRects !== undefined || o.offset !== undefined || o.minUpdateDelta !== undefined;

/** One placement pass over the current options; null when the panel cannot be placed yet. */
function placeOnce(o: SmartPlacementOptions, element: HTMLElement): Placement | null {
  const anchorRect = o.getAnchorRect();
  if (!anchorRect) return null;
  const width = Math.max(element.offsetWidth, element.scrollWidth);
  const height = Math.max(element.offsetHeight, element.scrollHeight);
  if (!width || !height) return null;
  const anchor = toRect(anchorRect);
  const win = { width: window.innerWidth, height: window.innerHeight };
  const gap = o.gap ?? DEFAULT_GAP;
  const margin = o.margin ?? DEFAULT_MARGIN;
  if (!isFullForm(o)) {
    return computePlacement(
      anchor,
      { width, height },
      win,
      o.preferredSide ?? 'bottom',
      o.preferredAlign ?? 'start',
      gap,
      margin,
    );
  }
  const boundary = typeof o.boundary === 'function' ? o.boundary() : o.boundary;
  const avoid = typeof o.avoidRects === 'function' ? o.avoidRects() : o.avoidRects;
  return placeWithinBoundary({
    anchor,
    size: { width, height },
    window: win,
    boundary: boundary ? toRect(boundary) : undefined,
    avoidRects: (avoid ?? []).map(toRect),
    preferredSide: o.preferredSide,
    preferredAlign: o.preferredAlign,
    gap,
    offset: o.offset ?? 0,
    margin,
  });
}

/** Keeps a floating panel beside its anchor, on the side where it fits, inside the window. */
export function useSmartPlacement(options: SmartPlacementOptions): SmartPlacement {
  const optionsRef = useRef(options);
  optionsRef.current = options;
  const elementRef = useRef<HTMLElement | null>(null);
  const placementRef = useRef<Placement | null>(null);
  const [placement, setPlacement] = useState<Placement | null>(null);

  const update = useCallback(() => {
    const o = optionsRef.current;
    const element = elementRef.current;
    if (!o.isOpen || !element) return;
    const next = placeOnce(o, element);
    if (!next) return;
    const prev = placementRef.current;
    const changed = isFullForm(o)
      ? placementMovedEnough(prev, next, o.minUpdateDelta ?? DEFAULT_MIN_UPDATE_DELTA)
      : placementDiffers(prev, next);
    if (!changed) return;
    placementRef.current = next;
    setPlacement(next);
  }, []);

  const floatingRef = useCallback(
    (element: HTMLElement | null) => {
      elementRef.current = element;
      if (element) requestAnimationFrame(update);
    },
    [update],
  );

  const { isOpen, followAnchor = true } = options;
  useEffect(() => {
    if (!isOpen) {
      placementRef.current = null;
      setPlacement(null);
      return;
    }
    let frame = 0;
    const onFrame = () => {
      update();
      frame = requestAnimationFrame(onFrame);
    };
    window.addEventListener('resize', update);
    window.addEventListener('scroll', update, true);
    const observer = typeof ResizeObserver !== 'undefined' ? new ResizeObserver(update) : null;
    if (elementRef.current) observer?.observe(elementRef.current);
    frame = requestAnimationFrame(followAnchor ? onFrame : update);
    return () => {
      cancelAnimationFrame(frame);
      window.removeEventListener('resize', update);
      window.removeEventListener('scroll', update, true);
      observer?.disconnect();
    };
  }, [isOpen, followAnchor, update]);

  // A panel that does not poll its anchor every frame is placed again whenever it renders: its
  // anchor then comes from its props, and a new anchor renders it.
  useEffect(() => {
    if (isOpen && !followAnchor) update();
  });

  const style: CSSProperties = placement
    ? {
        position: 'fixed',
        left: placement.x,
        top: placement.y,
        maxWidth: placement.maxWidth,
        maxHeight: placement.maxHeight,
        opacity: 1,
      }
    : { position: 'fixed', left: 0, top: 0, opacity: 0, pointerEvents: 'none' };
  return { floatingRef, style, side: placement?.side ?? null, ready: placement !== null };
}
