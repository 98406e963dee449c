// The keys of a drawing surface: delete, escape, select all, copy and paste, undo and redo, tool
// letters, and on the whiteboard Tab cycling, duplicate and z-order brackets. Listened on the
// window in the capture phase so they run before the page's other listeners.
import { cycleItem, isBracketLeft, isBracketRight, isEditableTarget, type KeyLike } from '../keys/keyboardShortcuts';
import type { NudgeBurst } from '../keys/nudgeBurst';
import type { ToolState } from '../tools/toolState';
import { allDrawables, type PortSide } from '../model';
import { PORT_BY_ARROW } from './ports';
import type { SurfaceClipboard } from './clipboard';
import type { SurfaceController } from './controller';
import { deleteOf, firstSingleSelected, selectOf, singleSelectedItems } from './storeAccess';

const MODIFIER_KEYS: ReadonlySet<string> = new Set(['Shift', 'Control', 'Alt', 'Meta']);

export interface SurfaceKeyEvent extends KeyLike {
  target?: EventTarget | null;
  preventDefault(): void;
  stopPropagation(): void;
  stopImmediatePropagation?(): void;
}

export interface SurfaceKeyContext {
  controller: SurfaceController;
  clipboard: SurfaceClipboard;
  burst: NudgeBurst;
  /** Whether Tab, duplicate and brackets apply, S opens the shape picker and Z does nothing. */
  whiteboard: boolean;
  /**
   * Whether the single-letter tool keys act here (default true). A host with a key table of its
   * own turns them off, so each press acts once.
   */
  letters?: boolean;
  /** Whether Tab, duplicate and the brackets apply; the whiteboard's setting by default. */
  ordering?: boolean;
}

type PanelSetter =
  | 'setLinePanelOpen'
  | 'setArrowPanelOpen'
  | 'setPenPanelOpen'
  | 'setHighlighterPanelOpen'
  | 'setTextPanelOpen'
  | 'setColorPanelOpen';
const LETTERS: Record<string, { tool: string; panel?: PanelSetter }> = {
  v: { tool: 'select' },
  l: { tool: 'line', panel: 'setLinePanelOpen' },
  a: { tool: 'arrow', panel: 'setArrowPanelOpen' },
  p: { tool: 'pen', panel: 'setPenPanelOpen' },
  h: { tool: 'highlighter', panel: 'setHighlighterPanelOpen' },
  b: { tool: 'highlighter', panel: 'setHighlighterPanelOpen' },
  t: { tool: 'text', panel: 'setTextPanelOpen' },
  c: { tool: 'color', panel: 'setColorPanelOpen' },
};

/** A single selection becomes a one-item multi-selection, for the operations that work on it. */
function asMultiSelection(ctx: SurfaceKeyContext): boolean {
  const store = ctx.controller.store;
  const state = store.getState();
  if (state.selectedIds.size > 0) return true;
  const single = firstSingleSelected(state);
  if (!single) return false;
  store.selectMultiple([single.id]);
  return true;
}

/** With nothing selected, Delete takes the active spotlight or the newest magnifier inset. */
function deleteOverlay(controller: SurfaceController): boolean {
  const store = controller.store;
  const { spotlights, zooms } = store.getState();
  const tool = controller.options.tools.get() as ToolState & { activeSpotlightId?: string | null };
  if (tool.selectedTool === 'spotlight') {
    const active = spotlights.find((s) => s.id === tool.activeSpotlightId);
    if (!active) return false;
    store.removeSpotlight(active.id);
    return true;
  }
  if (tool.selectedTool !== 'zoom-in' || zooms.length === 0) return false;
  store.removeZoom(zooms[zooms.length - 1].id);
  return true;
}

function take(e: SurfaceKeyEvent): void {
  e.preventDefault();
  e.stopPropagation();
  e.stopImmediatePropagation?.();
}

export function handleSurfaceKey(ctx: SurfaceKeyContext, e: SurfaceKeyEvent): void {
  const { controller, clipboard, burst } = ctx;
  const store = controller.store;
  const tools = controller.options.tools;
  if (isEditableTarget(e.target ?? null) && e.key !== 'Escape') return;
  const mod = !!(e.ctrlKey || e.metaKey);
  // Key-downs that fill in a form field on their own may come without a key at all.
  const raw = typeof e.key === 'string' ? e.key : '';
  const key = raw.length === 1 ? raw.toLowerCase() : raw;
  const editingText = controller.text.editing !== null || store.getState().isEditingShapeText;

  // Any other change of the store closes a running nudge burst first, so undo sees its step.
  // A modifier alone changes nothing: Shift pressed mid-burst to take bigger steps keeps it going.
  if (!key.startsWith('Arrow') && !MODIFIER_KEYS.has(key)) burst.end();

  if (key === 'Delete' || key === 'Backspace') {
    const state = store.getState();
    if (state.selectedIds.size > 0) {
      store.deleteSelected();
      e.preventDefault();
    } else {
      const single = firstSingleSelected(state);
      if (single) {
        deleteOf(store, single);
        e.preventDefault();
      } else if (deleteOverlay(controller)) e.preventDefault();
    }
  }
  if (key === 'Escape') {
    if (controller.quickShape) {
      controller.quickShape = null;
      controller.notify();
      return;
    }
    const tool = tools.get().selectedTool;
    const textSelected = store.getState().selectedTextItemId !== null;
    store.selectMultiple([]);
    controller.cancel();
    // Escape also puts down a drawing tool, and the text tool when a text item was only selected.
    if (!editingText && (tool === 'pen' || tool === 'highlighter' || (tool === 'text' && textSelected)))
      tools.actions.setSelectedTool('select');
  }
  if (e.altKey && key.startsWith('Arrow') && controller.hoveredPort) {
    e.preventDefault();
    const shape = store.getState().shapes.find((s) => s.id === controller.hoveredPort!.shapeId);
    if (shape) controller.altArrow(shape, PORT_BY_ARROW[key] as PortSide);
    return;
  }
  if (mod && key === 'a') {
    e.preventDefault();
    store.selectAll();
  }
  if (mod && key === 'c' && clipboard.copy(store)) e.preventDefault();
  if (mod && key === 'v') {
    if (clipboard.isEmpty) {
      if (controller.options.inShell?.()) {
        take(e);
        controller.options.raise?.('app:request-clipboard-image-paste');
      }
      return;
    }
    take(e);
    clipboard.paste(store);
    return;
  }
  if (mod && key === 'z' && !e.shiftKey) {
    e.preventDefault();
    store.undo();
  } else if ((mod && e.shiftKey && key === 'z') || (mod && key === 'y')) {
    e.preventDefault();
    store.redo();
  }
  const ordering = ctx.ordering ?? ctx.whiteboard;
  if (ordering && !mod && !e.altKey && key === 'Tab') {
    const order = allDrawables(store.getState());
    if (order.length === 0) return;
    e.preventDefault();
    const single = singleSelectedItems(store.getState())[0] ?? null;
    const current = single ? (order.find((i) => i.id === single.id) ?? null) : null;
    store.selectMultiple([]);
    const next = cycleItem(order, current, e.shiftKey ? 'backward' : 'forward');
    if (next) selectOf(store, next);
    return;
  }
  if (ordering && mod && key === 'd') {
    e.preventDefault();
    if (asMultiSelection(ctx)) store.duplicateSelected();
    return;
  }
  if (ordering && mod && (isBracketRight(e) || isBracketLeft(e))) {
    e.preventDefault();
    if (!asMultiSelection(ctx)) return;
    if (isBracketRight(e)) (e.shiftKey ? store.bringSelectedToFront : store.bringSelectedForward)();
    else (e.shiftKey ? store.sendSelectedToBack : store.sendSelectedBackward)();
    return;
  }
  if (mod || e.altKey || editingText || key.length !== 1 || ctx.letters === false) return;
  if (e.shiftKey && (key === 'e' || key === 'z')) {
    if (key === 'z' && ctx.whiteboard) return;
    e.preventDefault();
    if (key === 'e') {
      tools.actions.setSelectedTool('eraser');
      tools.actions.setEraserMode('partial');
      tools.actions.setEraserPanelOpen(true);
    } else tools.actions.setSelectedTool('spotlight');
    return;
  }
  const letter = LETTERS[key];
  if (letter) {
    e.preventDefault();
    tools.actions.setSelectedTool(letter.tool);
    if (letter.panel) tools.actions[letter.panel](true);
  } else if (key === 's') {
    e.preventDefault();
    tools.actions.setSelectedTool('shapes');
    if (ctx.whiteboard) tools.actions.setShapePickerOpen(true);
    else tools.actions.setShapePanelOpen(true);
  } else if (key === 'z' && !ctx.whiteboard) {
    e.preventDefault();
    tools.actions.setSelectedTool('zoom-in');
  } else if (key === 'e') {
    e.preventDefault();
    tools.actions.setSelectedTool('eraser');
    tools.actions.setEraserMode('full');
    tools.actions.setEraserPanelOpen(true);
  }
}
