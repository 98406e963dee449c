// The overlay page's side of the call protocol: which tool a name picks, what the tool bar is told
// back, where a tool bar button's tooltip goes, and the functions the page puts on its window.
import { theme } from '../../theme/tokens';
import { CALL_QUEUE_KEY, type AnchorRect, type OverlayFunctions, type SidebarFunctions } from '../protocol';

type OverlayPanel = 'shape' | 'pen' | 'line' | 'arrow' | 'text' | 'spotlight' | null;

interface ToolPick {
  tool: string;
  shapeType: string | null;
  panel: OverlayPanel;
}

const pick = (tool: string, shapeType: string | null, panel: OverlayPanel): ToolPick => ({ tool, shapeType, panel });

const TOOL_TABLE: Readonly<Record<string, ToolPick>> = {
  pointer: pick('select', null, null),
  select: pick('select', null, null),
  rect: pick('shapes', 'rectangle', 'shape'),
  shape: pick('shapes', 'rectangle', 'shape'),
  rectangle: pick('shapes', 'rectangle', 'shape'),
  circle: pick('shapes', 'circle', 'shape'),
  triangle: pick('shapes', 'triangle', 'shape'),
  polygon: pick('shapes', 'polygon', 'shape'),
  pen: pick('pen', null, 'pen'),
  line: pick('line', null, 'line'),
  arrow: pick('arrow', null, 'arrow'),
  text: pick('text', null, 'text'),
  zoom: pick('zoom-in', null, null),
  'zoom-in': pick('zoom-in', null, null),
  spotlight: pick('spotlight', null, 'spotlight'),
};

export function lookupTool(name: string): ToolPick | null {
  return Object.prototype.hasOwnProperty.call(TOOL_TABLE, name) ? TOOL_TABLE[name] : null;
}

/**
 * Whether a `setTool` changes what the tool bar is told about: the tool, the pen width or the
 * default shape type. Only then does the tool bar's own change come back as a sync to skip; a call
 * that changes none of them must not swallow the next change made inside the overlay, such as a
 * shape picked from the menu after the pen was selected again.
 */
export function setToolChangesSync(
  found: ToolPick,
  width: number,
  current: { tool: string; penWidth: number; shapeType: string },
): boolean {
  if (found.tool !== current.tool) return true;
  if (found.panel === 'pen') return width !== current.penWidth;
  if (found.panel === 'shape') return (found.shapeType ?? 'rectangle') !== current.shapeType;
  return false;
}

/** A pen wider than this counts as a brush on the tool bar's button. */
const BRUSH_FROM_WIDTH = 16;

/** What `setTool` settles on once its missing arguments take their defaults. */
export function toolSettings(color?: string | null, width?: number | null, opacity?: number | null) {
  return {
    color: typeof color === 'string' && color !== '' ? color : theme.color.accent,
    width: typeof width === 'number' && width > 0 ? width : 4,
    opacity: Math.round((typeof opacity === 'number' ? opacity : 1) * 100),
  };
}

/** The arguments of the tool bar's `__sidebarSyncTool` for the overlay's current tool. */
export function syncToolArgs(
  tool: string,
  penWidth: number,
  shapeType: string,
): Parameters<SidebarFunctions['__sidebarSyncTool']> {
  switch (tool) {
    case 'zoom-in':
      return ['zoom'];
    case 'spotlight':
    case 'arrow':
    case 'line':
    case 'text':
      return [tool];
    case 'pen':
      return ['pen', penWidth > BRUSH_FROM_WIDTH];
    case 'shapes':
      return [shapeType];
    default:
      return [null];
  }
}

/**
 * The shape defaults a shape pick sets: the outline in the pick's colour, width and opacity, and
 * no fill. The engine's own shape style is a translucent filled box (a fifth of its colour), which
 * on the live screen shows the outline faint and tints what lies under it.
 */
export function shapeStyleFor(type: string, settings: { color: string; width: number; opacity: number }) {
  return {
    defaults: { type, opacity: settings.opacity },
    fill: { type: 'transparent', color: 'transparent' } as const,
    border: { width: settings.width },
    borderFill: { type: 'solid', color: settings.color } as const,
  };
}

interface TooltipPlacement {
  centerX: number;
  /** Set when the tooltip hangs below the button (the bar lies above the overlay). */
  top?: number;
  /** Set when it stands above the button: its bottom edge, from the window's top. */
  bottom?: number;
  arrow: 'up' | 'down';
}

const TOOLTIP_EDGE = 40;
const TOOLTIP_GAP = 8;
const TOOLTIP_MIN_TOP = 6;

export function placeTooltip(rect: AnchorRect, windowWidth: number): TooltipPlacement {
  const centre = rect.left + rect.width / 2;
  const centerX = Math.min(Math.max(centre, TOOLTIP_EDGE), Math.max(TOOLTIP_EDGE, windowWidth - TOOLTIP_EDGE));
  if (rect.top < 0) {
    const bottom = typeof rect.bottom === 'number' ? rect.bottom : rect.top + rect.height;
    return { centerX, top: Math.max(bottom + TOOLTIP_GAP, TOOLTIP_MIN_TOP), arrow: 'up' };
  }
  return { centerX, bottom: rect.top - TOOLTIP_GAP, arrow: 'down' };
}

/**
 * Puts the window functions on `target` and runs the calls that waited for them, in the order
 * they came; returns the removal for unmount.
 */
export function installWindowFunctions(target: object, functions: OverlayFunctions): () => void {
  const names = Object.keys(functions) as (keyof OverlayFunctions)[];
  for (const name of names) Reflect.set(target, name, functions[name]);
  const queued: unknown = Reflect.get(target, CALL_QUEUE_KEY);
  const waiting: unknown[] = Array.isArray(queued) ? queued : [];
  Reflect.set(target, CALL_QUEUE_KEY, []);
  for (const entry of waiting) {
    if (!Array.isArray(entry) || typeof entry[0] !== 'string') continue;
    const name = entry[0] as keyof OverlayFunctions;
    const args = Array.isArray(entry[1]) ? (entry[1] as unknown[]) : [];
    if (!names.includes(name)) continue;
    (functions[name] as (...a: unknown[]) => void)(...args);
  }
  return () => {
    for (const name of names) if (Reflect.get(target, name) === functions[name]) Reflect.deleteProperty(target, name);
  };
}
