// Where the stroke options bar anchors and which way its sub-panels open.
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

/** The 5 x 9 swatch grid of the stroke colour panel; pale colours get a border in their light colour. */
export const STROKE_SWATCHES: readonly (readonly { color: string; border?: string }[])[] = [
  ['#000000', '#FFFFFF', '#F6F6F6', '#EDEDED', '#D4D4D4', '#B3B3B3', '#919191', '#555555', '#1F1F20'].map((color) =>
    color === '#FFFFFF' ? { color, border: '#E9E9E9' } : { color },
  ),
  [
    ['#F9F9EB', '#D8D8B1'],
    ['#FBF3E5', '#FFD98E'],
    ['#FBF9E5', '#FCF281'],
    ['#F0FAEB', '#AAED92'],
    ['#EFFBF8', '#86E6D9'],
    ['#F2F8FD', '#9EDCFA'],
    ['#F8F7FD', '#D8C7FF'],
    ['#FCF3F8', '#FCB6D4'],
    ['#FFF0F0', '#FEBBBE'],
  ].map(([color, border]) => ({ color, border })),
  ['#D8D8B1', '#FFD98E', '#FCF281', '#AAED92', '#86E6D9', '#9EDCFA', '#D8C7FF', '#FCB6D4', '#FEBBBE'].map((color) => ({
    color,
  })),
  ['#949474', '#F6A324', '#E6C003', '#459C5B', '#359E92', '#2897DC', '#9E7EE6', '#E364A2', '#E95E5E'].map((color) => ({
    color,
  })),
  ['#767656', '#B05B0D', '#A07602', '#147E42', '#0F766E', '#0561A6', '#7035CC', '#BE1A64', '#BF0C0C'].map((color) => ({
    color,
  })),
];
