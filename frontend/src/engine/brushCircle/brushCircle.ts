// The circle that follows the pointer over a canvas while a brush-like tool is active.

export interface BrushCircleLook {
  /** On-screen diameter in CSS pixels. */
  diameter: number;
  border: string;
  fill: string;
  /** A red cross: an effect stroke cannot start here. */
  cross: boolean;
}

const EFFECT_OUTLINES: Record<string, string> = {
  blur: 'rgba(59, 130, 246, 0.5)',
  pixelate: 'rgba(168, 85, 247, 0.5)',
  redact: 'rgba(0, 0, 0, 0.5)',
};
const REFUSED = '#ef4444';

export interface BrushWidths {
  pen: number;
  highlighter: number;
  effect: number;
  eraserSize: number;
}

/**
 * The circle for the active tool, or null when it has none. `s` is screen pixels per item unit;
 * `effectsNeedImage` holds on surfaces where an effect stroke must start on an image, and
 * `overImage` says whether the pointer is over one.
 */
export function brushCircleLook(
  tool: string,
  eraserMode: string,
  widths: BrushWidths,
  s: number,
  effectsNeedImage = false,
  overImage = false,
): BrushCircleLook | null {
  if (tool === 'pen' || tool === 'highlighter') {
    return {
      diameter: (tool === 'pen' ? widths.pen : widths.highlighter) * s,
      border: '1px solid #d1d5db',
      fill: 'none',
      cross: false,
    };
  }
  if (tool in EFFECT_OUTLINES) {
    const refused = effectsNeedImage && !overImage;
    return {
      diameter: widths.effect * s,
      border: `1px solid ${refused ? REFUSED : EFFECT_OUTLINES[tool]}`,
      fill: 'none',
      cross: refused,
    };
  }
  if (tool === 'eraser' && eraserMode === 'partial') {
    // The eraser's size is already in screen pixels.
    return {
      diameter: 2 * widths.eraserSize,
      border: '1.5px solid #888888',
      fill: 'rgba(200, 200, 200, 0.15)',
      cross: false,
    };
  }
  return null;
}

/** Half the side of the red cross's square: at least 8, else half the diameter. */
export const crossHalfSide = (diameter: number): number => Math.max(8, diameter / 2) / 2;
