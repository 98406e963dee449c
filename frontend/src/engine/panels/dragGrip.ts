import type { CSSProperties } from 'react';

/** A dragged panel keeps at least this many pixels inside the window. */
export const DRAG_GRIP_MARGIN = 8;

export interface Offset {
  dx: number;
  dy: number;
}

/**
 * Cuts the pointer's movement since the press so the panel (its window rectangle at the press)
 * stays `margin` inside the window.
 */
export function clampDragMovement(
  move: Offset,
  panel: { left: number; top: number; right: number; bottom: number },
  win: { width: number; height: number },
  margin: number = DRAG_GRIP_MARGIN,
): Offset {
  const minX = margin - panel.left;
  const maxX = Math.max(minX, win.width - margin - panel.right);
  const minY = margin - panel.top;
  const maxY = Math.max(minY, win.height - margin - panel.bottom);
  return { dx: Math.min(maxX, Math.max(minX, move.dx)), dy: Math.min(maxY, Math.max(minY, move.dy)) };
}

/** The style with the drag offset appended to its transform; unchanged without an offset. */
export function applyDragOffset(style: CSSProperties, offset: Offset | null): CSSProperties {
  if (!offset || (offset.dx === 0 && offset.dy === 0)) return style;
  const translate = `translate(${offset.dx}px, ${offset.dy}px)`;
  const current = style.transform;
  return { ...style, transform: current && current !== 'none' ? `${current} ${translate}` : translate };
}
