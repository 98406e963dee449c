// Where the stroke options bar anchors and which way its sub-panels open.
import { NO_COLOUR, PALETTE_ROWS, paleSwatchBorder } from '../../theme/palette';
import type { PlacementRect } from '../panels';

/** Pixels a sub-panel needs besides its own height: the gap to the bar and a margin. */
const SUB_PANEL_ROOM = 8 + 8;
export const SUB_PANEL_HEIGHT = { color: 320, thickness: 68 } as const;

const overlaps = (a: PlacementRect, b: PlacementRect) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

/**
 * The drawing-mode anchor: the box covering both the given rectangle and the one to avoid when
 * they overlap, else the given rectangle, else the tool button, else a point 130 px above the
 * middle of the window's bottom.
 */
export function strokeBarAnchor(
  anchorRect: PlacementRect | null | undefined,
  avoidRect: PlacementRect | null | undefined,
  buttonRect: PlacementRect | null | undefined,
  win: { width: number; height: number },
): PlacementRect {
  if (anchorRect && avoidRect && overlaps(anchorRect, avoidRect)) {
    const x = Math.min(anchorRect.x, avoidRect.x);
    const y = Math.min(anchorRect.y, avoidRect.y);
    return {
      x,
      y,
      width: Math.max(anchorRect.x + anchorRect.width, avoidRect.x + avoidRect.width) - x,
      height: Math.max(anchorRect.y + anchorRect.height, avoidRect.y + avoidRect.height) - y,
    };
  }
  return anchorRect ?? buttonRect ?? { x: win.width / 2, y: win.height - 130, width: 0, height: 0 };
}

/** Above the bar unless the room above is short and below suffices; else the side with more room. */
export function subPanelSide(
  panel: keyof typeof SUB_PANEL_HEIGHT,
  roomAbove: number,
  roomBelow: number,
): 'above' | 'below' {
  const needed = SUB_PANEL_HEIGHT[panel] + SUB_PANEL_ROOM;
  if (roomAbove >= needed) return 'above';
  if (roomBelow >= needed) return 'below';
  return roomBelow > roomAbove ? 'below' : 'above';
}

/** The 5 x 9 swatch grid of the stroke colour panel: black where the grid has "no colour"; pale colours get a border. */
export const STROKE_SWATCHES: readonly (readonly { color: string; border?: string }[])[] = PALETTE_ROWS.map((row) =>
  row.map((colour) => {
    const color = colour === NO_COLOUR ? '#000000' : colour;
    const border = paleSwatchBorder(color);
    return border ? { color, border } : { color };
  }),
);
