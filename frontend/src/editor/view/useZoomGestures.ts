// Zooming the editor's image: every step keeps the image point under its anchor in place once the
// new size is laid out; the wheel always zooms over the box, and a two-finger pinch too, and the
// page never scrolls by them.
import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';
import { anchoredOffset, pinchZoom, wheelZoom } from './zoom';
import type { ZoomValue } from './ZoomProvider';

export type ZoomAbout = (next: number, anchor?: { x: number; y: number }) => void;

/**
 * The zoom step of the scrolling box `scrollRef`; `laidOut` tells that the box is on the page, so
 * its wheel and touch listeners can go on.
 */
export function useZoomGestures(
  scrollRef: RefObject<HTMLDivElement | null>,
  zoom: Pick<ZoomValue, 'zoomLevel' | 'setZoomLevel'>,
  laidOut: boolean,
): ZoomAbout {
  const pendingAnchor = useRef<{ x: number; y: number; from: number; left: number; top: number } | null>(null);
  const { zoomLevel, setZoomLevel } = zoom;
  const zoomAbout = useCallback<ZoomAbout>(
    (next, anchor) => {
      const el = scrollRef.current;
      if (el) {
        const a = anchor ?? { x: el.clientWidth / 2, y: el.clientHeight / 2 };
        pendingAnchor.current = { ...a, from: zoomLevel, left: el.scrollLeft, top: el.scrollTop };
      }
      setZoomLevel(next);
    },
    [scrollRef, zoomLevel, setZoomLevel],
  );
  useLayoutEffect(() => {
    const a = pendingAnchor.current;
    const el = scrollRef.current;
    if (!a || !el) return;
    pendingAnchor.current = null;
    el.scrollLeft = anchoredOffset(a.left, a.x, a.from, zoomLevel);
    el.scrollTop = anchoredOffset(a.top, a.y, a.from, zoomLevel);
  }, [scrollRef, zoomLevel]);

  // The listeners stay for the box's life and read the newest level and step through this.
  const latest = useRef({ zoomAbout, level: zoomLevel });
  useEffect(() => {
    latest.current = { zoomAbout, level: zoomLevel };
  });
  useEffect(() => {
    const el = scrollRef.current;
    if (!laidOut || !el) return;
    const onWheel = (e: WheelEvent) => {
      e.preventDefault();
      const r = el.getBoundingClientRect();
      const { level, zoomAbout: about } = latest.current;
      about(wheelZoom(level, e.deltaY, e.deltaMode), { x: e.clientX - r.left, y: e.clientY - r.top });
    };
    let pinch: { distance: number; zoom: number; mid: { x: number; y: number } } | null = null;
    const spread = (t: TouchList) => Math.hypot(t[0].clientX - t[1].clientX, t[0].clientY - t[1].clientY);
    const onTouchStart = (e: TouchEvent) => {
      if (e.touches.length !== 2) return;
      const r = el.getBoundingClientRect();
      pinch = {
        distance: spread(e.touches),
        zoom: latest.current.level,
        mid: {
          x: (e.touches[0].clientX + e.touches[1].clientX) / 2 - r.left,
          y: (e.touches[0].clientY + e.touches[1].clientY) / 2 - r.top,
        },
      };
    };
    const onTouchMove = (e: TouchEvent) => {
      if (!pinch || e.touches.length !== 2) return;
      e.preventDefault();
      latest.current.zoomAbout(pinchZoom(pinch.zoom, pinch.distance, spread(e.touches)), pinch.mid);
    };
    const onTouchEnd = () => (pinch = null);
    el.addEventListener('wheel', onWheel, { passive: false });
    el.addEventListener('touchstart', onTouchStart, { passive: true });
    el.addEventListener('touchmove', onTouchMove, { passive: false });
    el.addEventListener('touchend', onTouchEnd);
    return () => {
      el.removeEventListener('wheel', onWheel);
      el.removeEventListener('touchstart', onTouchStart);
      el.removeEventListener('touchmove', onTouchMove);
      el.removeEventListener('touchend', onTouchEnd);
    };
  }, [scrollRef, laidOut]);
  return zoomAbout;
}
