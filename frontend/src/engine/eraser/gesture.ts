// One erase gesture: from the press to the release, each item is handled at most once.
import type { Surface } from '../hit/surface';
import { getItemAtPoint, ITEM_KINDS, kindOf, moduleOfKind, withKind } from '../kinds';
import { allDrawables, type Drawable } from '../model';
import type { ItemStore } from '../store/createItemStore';

export type EraserMode = 'full' | 'partial';

export interface EraseContext {
  mode: EraserMode;
  /** Eraser radius in screen pixels (`eraserSize`). */
  eraserSize: number;
  /** Screen pixels per item unit. */
  viewScale: number;
  surface: Surface;
}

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
    // An empty multi-selection also clears every single selection.
    this.store.selectMultiple([]);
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
    if (!ITEM_KINDS[kind].eraser.full) return;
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
      const handled = withKind(item, (kind, record) => {
        const result = moduleOfKind(kind).eraser.partial(record, c, r, ctx.surface);
        if (result.kind === 'miss') return false;
        if (result.kind === 'delete') this.store.deleteOfKind(kind, item.id);
        else if (result.kind === 'replace') this.store.replaceOfKind(kind, item.id, result.items);
        else this.store.splitArrowStroke(item.id, result.lines, result.arrow);
        return true;
      });
      if (!handled) continue;
      // Marked as soon as it is handled, so it is not handled twice while the lists catch up.
      this.processed.add(item.id);
    }
  }
}
