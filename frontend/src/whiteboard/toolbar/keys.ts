// The whiteboard's one table of tool keys. The shape letters R, O, Y and H are the shape-key
// hook's; the canvas keeps undo, clipboard, ordering, Delete and Escape. One listener acts on this
// table once per press.

export type WhiteboardMenu = 'shapes' | 'effects' | 'eraser' | 'callout';

interface WhiteboardKeyAction {
  tool: string;
  eraserMode?: 'full' | 'partial';
  /** S opens the shape picker. */
  openShapePicker?: boolean;
  /** N toggles the callout options. */
  toggleCallout?: boolean;
  /** The effect keys open the effects panel. */
  effectPanel?: boolean;
  /** Panel flags the key sets (the pen panel in drawing mode). */
  panel?: 'pen' | 'highlighter';
}

interface WhiteboardKeyEvent {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

const EFFECT_KEYS: Readonly<Record<string, string>> = { b: 'blur', p: 'pixelate', r: 'redact' };

const LETTERS: Readonly<Record<string, WhiteboardKeyAction>> = {
  v: { tool: 'select' },
  s: { tool: 'shapes', openShapePicker: true },
  a: { tool: 'arrow' },
  l: { tool: 'line' },
  p: { tool: 'pen', panel: 'pen' },
  b: { tool: 'highlighter', panel: 'highlighter' },
  t: { tool: 'text' },
  e: { tool: 'eraser', eraserMode: 'full' },
  c: { tool: 'color' },
  n: { tool: 'callout', toggleCallout: true },
};

/**
 * What a key does, or null when the table has nothing for it. The effect rows are Shift with the
 * letter (Command on Apple platforms), also with Ctrl held; the other letters act only without
 * Ctrl, Meta and Alt.
 */
export function whiteboardKeyAction(e: WhiteboardKeyEvent, apple = false): WhiteboardKeyAction | null {
  if (typeof e.key !== 'string' || e.key.length !== 1 || e.altKey) return null;
  const key = e.key.toLowerCase();
  const effectModifier = apple ? e.metaKey : e.shiftKey && !e.metaKey;
  if (effectModifier && EFFECT_KEYS[key]) return { tool: EFFECT_KEYS[key], effectPanel: true };
  if (e.ctrlKey || e.metaKey) return null;
  if (e.shiftKey && key === 'e') return { tool: 'eraser', eraserMode: 'partial' };
  if (e.shiftKey && (key === 'b' || key === 'p' || key === 'r')) return null;
  return LETTERS[key] ?? null;
}

/** The tools a menu belongs to: choosing another closes it. The shapes menu follows its picker. */
export const MENU_TOOLS: Readonly<Record<Exclude<WhiteboardMenu, 'shapes'>, readonly string[]>> = {
  callout: ['callout'],
  effects: ['blur', 'pixelate', 'redact'],
  eraser: ['eraser'],
};

/**
 * The open menu after the selected tool went from `before` to `now`: a change to a tool outside
 * the menu's group closes it; no change leaves it as it is.
 */
export function menuAfterToolChange<M extends Exclude<WhiteboardMenu, 'shapes'>>(
  open: M | null,
  before: string,
  now: string,
): M | null {
  if (!open || before === now) return open;
  return MENU_TOOLS[open].includes(now) ? open : null;
}

/** Whether the renderer statistics key (Ctrl+Shift+P, or Command+Shift+P) is pressed. */
export const isStatsKey = (e: WhiteboardKeyEvent): boolean =>
  (e.ctrlKey || e.metaKey) && e.shiftKey && !e.altKey && typeof e.key === 'string' && e.key.toLowerCase() === 'p';
