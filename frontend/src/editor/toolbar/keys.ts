// The editor's one table of single keys: the tool bar's letters and Shift rows and the letters
// only the canvas offered (K, W, D). One listener acts on it once per press, in editor mode only.

type ShapeKind = 'rectangle' | 'circle' | 'triangle' | 'polygon';
/** What a key does to the tool bar's open popup. */
type PopupEffect = 'close' | 'toggle-callout' | 'open-eraser' | 'toggle-effects';

interface EditorKeyAction {
  /** The tool chosen; absent when the key leaves the tool as it is (F). */
  tool?: string;
  shapeType?: ShapeKind;
  /** Pen defaults set with the pen: the pen (P) or the brush (B). */
  pen?: { width: number; opacity: number };
  eraserMode?: 'full' | 'partial';
  linePanel?: boolean;
  popup: PopupEffect;
}

export const PEN_PRESET = { width: 4, opacity: 100 } as const;
export const BRUSH_PRESET = { width: 26, opacity: 40 } as const;

const SHAPE_KEYS: Record<string, ShapeKind> = { r: 'rectangle', o: 'circle', y: 'triangle', h: 'polygon' };

/** The effect rows: Shift with the letter (Command on Apple platforms). */
const EFFECT_ROWS: Record<string, string> = { b: 'blur', p: 'pixelate', r: 'redact' };

const LETTERS: Record<string, EditorKeyAction> = {
  v: { tool: 'select', popup: 'close' },
  c: { tool: 'crop', popup: 'close' },
  a: { tool: 'arrow', popup: 'close' },
  l: { tool: 'line', linePanel: true, popup: 'close' },
  n: { tool: 'callout', popup: 'toggle-callout' },
  t: { tool: 'text', popup: 'close' },
  p: { tool: 'pen', pen: PEN_PRESET, popup: 'close' },
  b: { tool: 'pen', pen: BRUSH_PRESET, popup: 'close' },
  z: { tool: 'zoom-in', popup: 'close' },
  e: { tool: 'eraser', eraserMode: 'full', popup: 'open-eraser' },
  f: { popup: 'toggle-effects' },
  s: { tool: 'shapes', popup: 'close' },
  k: { tool: 'blur', popup: 'close' },
  w: { tool: 'pixelate', popup: 'close' },
  d: { tool: 'redact', popup: 'close' },
};

export interface EditorKeyEvent {
  key: string;
  shiftKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  repeat?: boolean;
}

/**
 * What the key does, or null when the table has nothing for it. Control and Alt always leave it to
 * others (undo, zoom, quick connect); Command does too, except for the effect rows on Apple
 * platforms. Letters are read in lower case, so Shift+V still selects.
 */
export function editorKeyAction(e: EditorKeyEvent, apple = false): EditorKeyAction | null {
  if (e.ctrlKey || e.altKey || typeof e.key !== 'string' || e.key.length !== 1) return null;
  const key = e.key.toLowerCase();
  const effectModifier = apple ? e.metaKey : e.shiftKey;
  if (effectModifier && EFFECT_ROWS[key]) return { tool: EFFECT_ROWS[key], popup: 'close' };
  if (e.metaKey) return null;
  if (e.shiftKey && key === 'e') return { tool: 'eraser', eraserMode: 'partial', popup: 'open-eraser' };
  if (e.shiftKey && key === 'z') return { tool: 'spotlight', popup: 'close' };
  const shape = SHAPE_KEYS[key];
  if (shape) return { tool: 'shapes', shapeType: shape, popup: 'close' };
  return LETTERS[key] ?? null;
}
