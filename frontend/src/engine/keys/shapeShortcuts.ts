// The shape keys: R, O, Y and H pick the kind the shapes tool draws and select that tool. They
// listen on the document in the bubble phase, so a drawing surface's own keys (capture phase)
// have run first: H there selects the highlighter, and this handler then settles on the shapes
// tool with a hexagon.
import { useEffect, useRef } from 'react';
import type { ShapeType } from '../model';
import type { ItemStore } from '../store/createItemStore';
import { useItemStore } from '../store/ShapeContext';
import type { StoreKind } from '../store/state';
import { useToolOf } from '../tools/ToolContext';
import { isEditableTarget, type KeyLike } from './keyboardShortcuts';

export const SHAPE_KEYS: Readonly<Record<string, ShapeType>> = {
  r: 'rectangle',
  o: 'circle',
  y: 'triangle',
  h: 'polygon',
};

export interface ShapeShortcutEvent extends KeyLike {
  target?: EventTarget | null;
  preventDefault(): void;
  stopPropagation(): void;
}

export interface ShapeShortcutContext {
  store: Pick<ItemStore, 'getState' | 'updateDefaults'>;
  setSelectedTool(tool: string): void;
  /** On the whiteboard Shift+R belongs to the redact tool. */
  kind: StoreKind;
}

/** The shape kind a key picks, or null when the key is not a shape key here. */
export function shapeShortcutKind(e: ShapeShortcutEvent, kind: StoreKind, editingShapeText: boolean): ShapeType | null {
  if (e.metaKey || e.ctrlKey || e.altKey || editingShapeText) return null;
  if (isEditableTarget(e.target ?? null)) return null;
  const letter = typeof e.key === 'string' ? e.key.toLowerCase() : '';
  if (!Object.hasOwn(SHAPE_KEYS, letter)) return null;
  const shape = SHAPE_KEYS[letter];
  if (kind === 'whiteboard' && e.shiftKey && shape === 'rectangle') return null;
  return shape;
}

/** Handles one key-down; true when it was a shape key. */
export function handleShapeShortcut(ctx: ShapeShortcutContext, e: ShapeShortcutEvent): boolean {
  const shape = shapeShortcutKind(e, ctx.kind, ctx.store.getState().isEditingShapeText);
  if (!shape) return false;
  e.preventDefault();
  e.stopPropagation();
  ctx.store.updateDefaults({ type: shape });
  ctx.setSelectedTool('shapes');
  return true;
}

export interface ShapeShortcutOptions {
  enabled?: boolean;
  /** Which store and tool state the keys act on. */
  kind?: StoreKind;
}

export function useShapeShortcuts({ enabled = true, kind = 'editor' }: ShapeShortcutOptions = {}): void {
  const store = useItemStore(kind);
  const tools = useToolOf(kind);
  // The listener stays put while the tool state changes; it reads the latest setter.
  const setTool = useRef(tools.setSelectedTool);
  setTool.current = tools.setSelectedTool;
  useEffect(() => {
    if (!enabled) return;
    const onKey = (e: KeyboardEvent) =>
      void handleShapeShortcut({ store, kind, setSelectedTool: (tool) => setTool.current(tool) }, e);
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [enabled, kind, store]);
}
