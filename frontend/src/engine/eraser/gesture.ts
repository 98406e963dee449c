// One erase gesture: from the press to the release, each item is handled at most once.
import { hitTestShape, hitEffectRegion } from '../hit/itemHits';
import type { Surface } from '../hit/surface';
import { boxContains } from '../geometry/rect';
import { getTextItemBounds } from '../geometry/textLayout';
import { getItemAtPoint, ITEM_KINDS, kindOf } from '../kinds';
import { allDrawables, isArrowStroke, isEffectRegion, isHighlighterStroke, isLineStroke, isPenStroke, isShapeItem, isTextItem, isWhiteboardImage, type Drawable } from '../model';
import type { ItemStore } from '../store/createItemStore';
import { arrowTouchesCircle, cutHighlighterStroke, cutLine, cutPenStroke, eraseArrowPartially } from './cut';

export type EraserMode = 'full' | 'partial';

export interface EraseContext {
  mode: EraserMode;
  /** Eraser radius in screen pixels (`eraserSize`). */
  eraserSize: number;
  /** Screen pixels per item unit. */
  viewScale: number;
  surface: Surface;
}

/** Kinds the full eraser removes when it finds them under the pointer. */
const FULL_ERASABLE = new Set(['shape', 'penStroke', 'highlighterStroke', 'lineStroke', 'arrowStroke', 'textItem']);

export class EraseGesture {
  private readonly processed = new Set<string>();
  private active = false;

  constructor(private readonly store: ItemStore) {}

  get isErasing(): boolean {
    return this.active;
  }

  press(x: number, y: number, ctx: EraseContext): void {
    this.processed.clear();
    this.active = true;
    this.store.clearSelection();
    for (const kind of Object.values(ITEM_KINDS)) {
      const select = (this.store as unknown as Record<string, (id: null) => void>)[`select${kind.storeName}`];
      if (this.store.getState()[kind.selection] !== null) select?.(null);
    }
    this.eraseAt(x, y, ctx);
  }

  move(x: number, y: number, ctx: EraseContext): void {
    if (this.active) this.eraseAt(x, y, ctx);
  }

  release(): void {
    this.active = false;
  }

  /** Ids handled so far in this gesture. */
  handled(): ReadonlySet<string> {
    return this.processed;
  }

  eraseAt(x: number, y: number, ctx: EraseContext): void {
    if (ctx.mode === 'full') this.eraseFull(x, y, ctx);
    else this.erasePartial(x, y, ctx);
  }

  private eraseFull(x: number, y: number, ctx: EraseContext): void {
    const hit = getItemAtPoint(x, y, {
      drawables: allDrawables(this.store.getState()),
      index: this.store.spatialIndex,
      viewScale: ctx.viewScale,
      tool: 'eraser',
      surface: ctx.surface,
    });
    if (!hit || this.processed.has(hit.item.id)) return;
    const kind = kindOf(hit.item);
    if (!FULL_ERASABLE.has(kind)) return;
    this.processed.add(hit.item.id);
    this.store.deleteOfKind(kind, hit.item.id);
  }

  private candidates(x: number, y: number, r: number): Drawable[] {
    const all = allDrawables(this.store.getState());
    const index = this.store.spatialIndex;
    if (index.size === 0) return all.slice().reverse();
    const ids = new Set(index.queryPoint(x, y, r));
    return all.filter((item) => ids.has(item.id)).reverse();
  }

  private erasePartial(x: number, y: number, ctx: EraseContext): void {
    const r = ctx.eraserSize / ctx.viewScale;
    const c = { x, y };
    for (const item of this.candidates(x, y, r)) {
      if (this.processed.has(item.id)) continue;
      let changed = true;
      if (isPenStroke(item)) {
        const pieces = cutPenStroke(item, c, r);
        if (pieces) this.store.replacePenStroke(item.id, pieces);
        else changed = false;
      } else if (isHighlighterStroke(item)) {
        const pieces = cutHighlighterStroke(item, c, r);
        if (pieces) this.store.replaceHighlighterStroke(item.id, pieces);
        else changed = false;
      } else if (isLineStroke(item)) {
        const pieces = cutLine(item, c, r);
        if (pieces) this.store.replaceLineStroke(item.id, pieces);
        else changed = false;
      } else if (isArrowStroke(item)) {
        if (arrowTouchesCircle(item, c, r)) {
          const cut = eraseArrowPartially(item, c, r);
          this.store.splitArrowStroke(item.id, cut.lines, cut.arrow);
        } else changed = false;
      } else if (isTextItem(item)) {
        if (boxContains(getTextItemBounds(item), x, y)) this.store.deleteTextItem(item.id);
        else changed = false;
      } else if (isEffectRegion(item)) {
        if (hitEffectRegion(x, y, item)) this.store.deleteEffectRegion(item.id);
        else changed = false;
      } else if (isWhiteboardImage(item)) {
        if (ctx.surface === 'whiteboard' && boxContains(item, x, y)) this.store.deleteWhiteboardImage(item.id);
        else changed = false;
      } else if (isShapeItem(item)) {
        if (hitTestShape(x, y, item, ctx.surface)) this.store.deleteShape(item.id);
        else changed = false;
      } else {
        changed = false;
      }
      if (changed) this.processed.add(item.id);
    }
  }
}
