// Hit testing of the boxes and a hover tracker that tests at most once per display frame.
import type { OcrHighlightBox } from './OcrRegionHighlights';

export const OCR_MIN_BOX_PX = 8;

interface HitBox {
  left: number;
  top: number;
  width: number;
  height: number;
  rotation?: number;
  pivotX?: number;
  pivotY?: number;
}

/** The point in the box's own unturned frame. */
function unturned(b: HitBox, x: number, y: number): { x: number; y: number } {
  if (!b.rotation) return { x, y };
  const a = (-b.rotation * Math.PI) / 180;
  const px = b.pivotX ?? 0;
  const py = b.pivotY ?? 0;
  const dx = x - px;
  const dy = y - py;
  return { x: px + dx * Math.cos(a) - dy * Math.sin(a), y: py + dx * Math.sin(a) + dy * Math.cos(a) };
}

/**
 * The last box in list order that holds the point, edges included: later boxes lie on top. A
 * turned box holds the points of its turned area, not of its unturned place.
 */
export function hitTestBoxes<B extends HitBox>(boxes: readonly B[], x: number, y: number): B | null {
  for (let i = boxes.length - 1; i >= 0; i--) {
    const b = boxes[i];
    const p = unturned(b, x, y);
    if (p.x >= b.left && p.x <= b.left + b.width && p.y >= b.top && p.y <= b.top + b.height) return b;
  }
  return null;
}

interface HoverTracker {
  move(x: number, y: number): void;
  leave(): void;
  dispose(): void;
}

interface FrameHost {
  request(callback: () => void): number;
  cancel(handle: number): void;
}

const pageFrames: FrameHost = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

export function createHoverTracker(
  hitTest: (x: number, y: number) => OcrHighlightBox | null,
  onChange: (box: OcrHighlightBox | null) => void,
  frames: FrameHost = pageFrames,
): HoverTracker {
  let pending: number | null = null;
  let point = { x: 0, y: 0 };
  return {
    move(x, y) {
      point = { x, y };
      if (pending !== null) return;
      pending = frames.request(() => {
        pending = null;
        onChange(hitTest(point.x, point.y));
      });
    },
    leave() {
      if (pending !== null) frames.cancel(pending);
      pending = null;
      onChange(null);
    },
    dispose() {
      if (pending !== null) frames.cancel(pending);
      pending = null;
    },
  };
}
