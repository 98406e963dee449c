// Tool cursors: 38 x 38 drawings shown at the 24 x 24 cursor size, as SVG data URLs.
import { theme } from '../../theme/tokens';

/** Size at which the cursor drawings are shown, CSS pixels. */
export const CURSOR_SIZE = 24;
const DRAWING_SIZE = 38;

const svg = (body: string) =>
  `<svg xmlns="http://www.w3.org/2000/svg" width="${CURSOR_SIZE}" height="${CURSOR_SIZE}" viewBox="0 0 ${DRAWING_SIZE} ${DRAWING_SIZE}">${body}</svg>`;

const pencil = (body: string) =>
  svg(
    `<g stroke="${theme.color.ink}" stroke-width="1.5" stroke-linejoin="round">` +
      `<path d="M28 4 L34 10 L12 32 L4 34 L6 26 Z" fill="${body}"/>` +
      `<path d="M6 26 L12 32 L4 34 Z" fill="${body}"/>` +
      `</g>` +
      `<path d="M27 7 L31 11 L12 30 L9 29 Z" fill="#FFFFFF" opacity="0.55"/>` +
      `<path d="M28 4 L34 10 L31 13 L25 7 Z" fill="#000000" opacity="0.15"/>`,
  );

const CURSOR_SVGS = {
  pencil: pencil('#1EA1FF'),
  darkPencil: pencil('#333333'),
  marker: svg(
    `<g stroke="#000000" stroke-width="1.5" stroke-linejoin="round">` +
      `<path d="M26 3 L35 12 L17 30 L8 21 Z" fill="#D9D9D9"/>` +
      `<path d="M8 21 L17 30 L11 33 L5 27 Z" fill="#FF68CE"/>` +
      `<path d="M5 27 L11 33 L3 36 Z" fill="#FF68CE"/>` +
      `</g>`,
  ),
  brush: svg(
    `<path d="M35 3 L20 20" stroke="#8B6340" stroke-width="5" stroke-linecap="round"/>` +
      `<path d="M35 3 L20 20" stroke="#C8A87A" stroke-width="3" stroke-linecap="round"/>` +
      `<path d="M17 19 L21 23 L18 26 L14 22 Z" fill="#9E9E9E" stroke="#5F5F5F" stroke-width="1"/>` +
      `<path d="M14 22 L18 26 C14 32 9 34 4 34 C5 29 8 25 14 22 Z" fill="#1EA1FF"/>` +
      `<path d="M13 24 C10 26 8 29 7 31" stroke="#FFFFFF" stroke-width="1.2" fill="none" stroke-linecap="round"/>` +
      `<circle cx="3.5" cy="34.5" r="1.8" fill="#1EA1FF"/>`,
  ),
  eraser: svg(
    `<g stroke="#4B4539" stroke-width="1.5" stroke-linejoin="round">` +
      `<path d="M22 4 L34 16 L20 30 L8 18 Z" fill="#FFFFFF"/>` +
      `<path d="M8 18 L20 30 L15 35 L8 35 L3 30 Z" fill="#FF2196"/>` +
      `</g>` +
      `<path d="M9 20 L18 29" stroke="#E40078" stroke-width="2"/>` +
      `<path d="M14 14 L26 26" stroke="#4B4539" stroke-width="3"/>`,
  ),
  target: svg(
    `<circle cx="19" cy="19" r="12" fill="none" stroke="#FFFFFF" stroke-width="2.5"/>` +
      `<circle cx="19" cy="19" r="12" fill="none" stroke="#1EA1FF" stroke-width="1.5"/>` +
      `<circle cx="19" cy="19" r="4" fill="#FFFFFF"/>` +
      `<circle cx="19" cy="19" r="2.5" fill="#1EA1FF"/>`,
  ),
} as const;

export type CursorImage = keyof typeof CURSOR_SVGS;

/** A CSS cursor value showing one of the drawings with its hot spot. */
export function cursorUrl(image: CursorImage, hotX: number, hotY: number, fallback = 'auto'): string {
  return `url("data:image/svg+xml,${encodeURIComponent(CURSOR_SVGS[image])}") ${hotX} ${hotY}, ${fallback}`;
}

/** Pen widths above this show the marker instead of the pencil. */
export const MARKER_MIN_WIDTH_EXCLUSIVE = 8;
const EFFECT_TOOLS = new Set(['blur', 'pixelate', 'redact']);

export interface ToolCursor {
  cursor: string;
  hideSystemCursor: boolean;
}

export function getToolCursor(tool: string, penWidth: number): ToolCursor {
  if (tool === 'eraser' || EFFECT_TOOLS.has(tool))
    return { cursor: cursorUrl('darkPencil', 3, 20), hideSystemCursor: true };
  if (tool === 'pen') {
    return penWidth > MARKER_MIN_WIDTH_EXCLUSIVE
      ? { cursor: cursorUrl('marker', 3, 32), hideSystemCursor: true }
      : { cursor: cursorUrl('pencil', 3, 20), hideSystemCursor: true };
  }
  if (tool === 'highlighter') return { cursor: cursorUrl('brush', 3, 32), hideSystemCursor: true };
  if (tool === 'select' || tool === 'move') return { cursor: 'default', hideSystemCursor: false };
  if (tool === 'text') return { cursor: 'text', hideSystemCursor: false };
  if (tool === 'spotlight') return { cursor: cursorUrl('target', 12, 12, 'crosshair'), hideSystemCursor: false };
  return { cursor: 'crosshair', hideSystemCursor: false };
}

/** Hot spot of the canvas surfaces' own cursors: the pen tip of the 38-unit drawing at 24 px. */
const SURFACE_HOT_X = Math.round((3 / DRAWING_SIZE) * CURSOR_SIZE);
const SURFACE_HOT_Y = Math.round((33 / DRAWING_SIZE) * CURSOR_SIZE);

/** The cursors the canvas surfaces pick for their drawing tools. */
export const SURFACE_CURSORS = {
  pen: cursorUrl('pencil', SURFACE_HOT_X, SURFACE_HOT_Y),
  effect: cursorUrl('darkPencil', SURFACE_HOT_X, SURFACE_HOT_Y),
  highlighter: cursorUrl('marker', SURFACE_HOT_X, SURFACE_HOT_Y),
  eraser: cursorUrl('eraser', SURFACE_HOT_X, SURFACE_HOT_Y),
  spotlight: cursorUrl('target', 12, 12, 'crosshair'),
} as const;

const HANDLE_ANGLES: Readonly<Record<string, number>> = {
  n: 0,
  ne: 45,
  e: 90,
  se: 135,
  s: 180,
  sw: 225,
  w: 270,
  nw: 315,
};
/** Resize cursors for each 45-degree sector, starting at the sector around 0 degrees. */
const SECTOR_CURSORS = ['ns-resize', 'nesw-resize', 'ew-resize', 'nwse-resize'] as const;

/** The resize cursor of a handle, turned with the item's rotation (degrees). */
export function getResizeCursor(handle: string, rotation = 0): string {
  if (!Object.prototype.hasOwnProperty.call(HANDLE_ANGLES, handle)) return 'default';
  const a = (((HANDLE_ANGLES[handle] + rotation) % 360) + 360) % 360;
  const sector = Math.floor(((a + 22.5) % 360) / 45);
  return SECTOR_CURSORS[sector % 4];
}
