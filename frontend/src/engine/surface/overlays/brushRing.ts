// The ring that shows a brush's size under the pointer: pen and highlighter in grey, effect
// tools in their colour, red with a cross outside every image; the partial eraser's own ring.
import type { ItemStoreState } from '../../store';
import { hitImage } from '../../hit';

export const EFFECT_RING_COLOURS: Readonly<Record<string, string>> = {
  blur: 'rgba(59, 130, 246, 0.5)',
  pixelate: 'rgba(168, 85, 247, 0.5)',
  redact: 'rgba(0, 0, 0, 0.5)',
};
export const OUTSIDE_IMAGE_RING = '#ef4444';

export interface RingLook {
  diameter: number;
  border: string;
  fill: string;
  cross: boolean;
}

/**
 * The ring for the tool at canvas point p, or null when the tool shows none. `zoom` is the view
 * scale; `effectsOnImagesOnly` says that effect strokes take hold only on images (a camera
 * without clipping), so the ring warns outside them.
 */
export function ringFor(
  tool: string,
  eraserMode: string,
  eraserSize: number,
  state: ItemStoreState,
  p: { x: number; y: number },
  zoom: number,
  effectsOnImagesOnly = true,
): RingLook | null {
  if (tool === 'pen')
    return { diameter: state.penDefaults.width * zoom, border: '1px solid #d1d5db', fill: 'transparent', cross: false };
  if (tool === 'highlighter')
    return {
      diameter: state.highlighterDefaults.width * zoom,
      border: '1px solid #d1d5db',
      fill: 'transparent',
      cross: false,
    };
  if (tool in EFFECT_RING_COLOURS) {
    const inside = !effectsOnImagesOnly || state.whiteboardImages.some((image) => hitImage(p.x, p.y, image));
    return {
      diameter: state.effectDefaults.strokeWidth * zoom,
      border: `1px solid ${inside ? EFFECT_RING_COLOURS[tool] : OUTSIDE_IMAGE_RING}`,
      fill: 'transparent',
      cross: !inside,
    };
  }
  if (tool === 'eraser' && eraserMode === 'partial')
    return { diameter: 2 * eraserSize, border: '1.5px solid #888888', fill: 'rgba(200, 200, 200, 0.15)', cross: false };
  return null;
}

const CROSS = (size: number) =>
  `url("data:image/svg+xml,${encodeURIComponent(`<svg xmlns='http://www.w3.org/2000/svg' width='${size}' height='${size}' viewBox='0 0 10 10'><path d='M1 1 L9 9 M9 1 L1 9' stroke='${OUTSIDE_IMAGE_RING}' stroke-width='1.5' stroke-linecap='round'/></svg>`)}") center / ${size}px no-repeat`;

/** Puts the ring element under the screen point, or hides it. */
export function placeRing(el: HTMLElement | null, look: RingLook | null, sx: number, sy: number): void {
  if (!el) return;
  if (!look) {
    el.style.display = 'none';
    return;
  }
  const d = look.diameter;
  el.style.display = 'block';
  el.style.width = `${d}px`;
  el.style.height = `${d}px`;
  el.style.transform = `translate(${sx - d / 2}px, ${sy - d / 2}px)`;
  el.style.border = look.border;
  el.style.background = look.cross ? `${CROSS(Math.max(8, d / 2))}, ${look.fill}` : look.fill;
}
