// Which text item or shape text is being edited on a surface, and how an edit starts and ends.
import type { Point } from '../geometry/vec';
import { hitTestShape, hitTextItem } from '../hit/itemHits';
import type { Surface } from '../hit/surface';
import type { ItemStore } from '../store/createItemStore';
import type { ItemStoreState } from '../store/state';
import { commitShapeTextEdit, commitTextItemEdit } from '../text';
import type { SurfaceTools, TextEditing } from './types';

export class TextEditor {
  editing: TextEditing | null = null;

  constructor(
    private readonly store: ItemStore,
    private readonly tools: SurfaceTools,
    private readonly changed: () => void,
    private readonly surface: Surface = 'whiteboard',
  ) {}

  /**
   * Follows the store: once something else says no shape text is being edited, the shape text
   * editor closes without writing what was typed. Returns the unsubscribe.
   */
  watch(): () => void {
    return this.store.subscribe(() => {
      if (this.editing?.kind !== 'shape' || this.store.getState().isEditingShapeText) return;
      this.editing = null;
      this.changed();
    });
  }

  begin(editing: TextEditing): void {
    this.editing = editing;
    if (editing.kind === 'shape') {
      this.tools.actions.setTextPanelOpen(false);
      this.store.setIsEditingShapeText(true);
    }
    this.changed();
  }

  type(buffer: string): void {
    if (!this.editing) return;
    this.editing = { ...this.editing, buffer };
    this.changed();
  }

  /** A press with the text tool: ends an open text edit, else edits what lies under it or adds a text item. */
  pressWithTextTool(p: Point, state: ItemStoreState): void {
    if (this.editing?.kind === 'text') return this.commit(true);
    if (this.editing?.kind === 'shape') this.commit(true);
    const shape = state.shapes.find((s) => hitTestShape(p.x, p.y, s, this.surface));
    if (shape) return this.begin({ kind: 'shape', id: shape.id, buffer: shape.text ?? '' });
    const text = state.textItems.find((t) => hitTextItem(p.x, p.y, t));
    if (text) return this.begin({ kind: 'text', id: text.id, buffer: text.text, justCreated: false });
    const { fontFamily, fontSize, color, opacity, rotation } = state.textDefaults;
    const gradient = state.textDefaults.gradient;
    const id = this.store.addTextItem({
      type: 'text',
      text: '',
      x: p.x,
      y: p.y,
      fontFamily,
      fontSize,
      color,
      opacity,
      rotation,
      ...(gradient ? { gradient } : {}),
    });
    this.tools.actions.setTextPanelOpen(true);
    this.begin({ kind: 'text', id, buffer: '', justCreated: true });
  }

  /** Ends the edit; `leaveTool` is true for a deliberate end (a press, a tool change, Enter outside). */
  commit(leaveTool = true): void {
    const e = this.editing;
    if (!e) return;
    const state = this.store.getState();
    if (e.kind === 'text') {
      const result = commitTextItemEdit(e.buffer, e.justCreated && e.buffer === '', leaveTool);
      if (result.kind === 'absorbed') {
        this.editing = { ...e, justCreated: false };
        return;
      }
      if (result.kind === 'delete') this.store.deleteTextItem(e.id);
      else if (state.textItems.some((t) => t.id === e.id))
        this.store.updateTextItem(e.id, { text: result.text }, 'record');
    } else {
      const shape = state.shapes.find((s) => s.id === e.id);
      if (shape) this.store.updateShape(e.id, commitShapeTextEdit(shape, e.buffer), 'record');
      this.store.setIsEditingShapeText(false);
    }
    this.editing = null;
    this.changed();
  }

  /** Closes the editor without writing (Escape in the shape text editor, or cleared elsewhere). */
  cancel(): void {
    if (this.editing?.kind === 'shape') this.store.setIsEditingShapeText(false);
    this.editing = null;
    this.changed();
  }
}
