// What the engine needs to know of one item kind. Every kind has one module in this folder, and
// the table in `table.ts` is the one place a new kind is added.
import type { Box } from '../geometry/rect';
import type { Surface } from '../hit/surface';
import type { Point } from '../geometry/vec';
import type { ArrowStroke, Drawable, ItemListKey, ItemLists, LineStroke } from '../model';
import type { PaintState } from '../render/paintState';
import type { ImageItem } from '../render/image';

/** The single-selection field of each list. */
export type SelectionKey =
  | 'selectedShapeId'
  | 'selectedPenStrokeId'
  | 'selectedHighlighterStrokeId'
  | 'selectedLineStrokeId'
  | 'selectedArrowStrokeId'
  | 'selectedTextItemId'
  | 'selectedWhiteboardImageId'
  | 'selectedScreenshotImageId'
  | 'selectedEffectRegionId';

/** The lists whose records are T: the one of a kind's record, every list for the loose `Drawable`. */
type ListKeyOf<T extends Drawable> = {
  [L in ItemListKey]-?: T extends NonNullable<ItemLists[L]>[number] ? L : never;
}[ItemListKey];

export type HitKind = 'pen' | 'highlighter' | 'line' | 'arrow' | 'text' | 'effect' | 'image' | 'shape';

export interface HitContext {
  /** Tolerance in item units. */
  tolerance: number;
  /** Effect regions and images are only hit with the select tool. */
  selectTool: boolean;
  surface: Surface;
}

export interface PaintOptions {
  /** Screen pixels per item unit. */
  viewScale: number;
  /** The shape or text item being edited in place draws no text. */
  editingTextId?: string | null;
  /** Supplies decoded images for image items; without it images draw nothing. */
  imageSource?: (item: ImageItem) => CanvasImageSource | null;
}

/** What the partial eraser does to one item: nothing, remove it, or put pieces in its place. */
export type EraseResult<T extends Drawable> =
  | { readonly kind: 'miss' }
  | { readonly kind: 'delete' }
  | { readonly kind: 'replace'; readonly items: readonly T[] }
  | { readonly kind: 'splitArrow'; readonly lines: readonly LineStroke[]; readonly arrow: ArrowStroke | null };

export interface EraserNeeds<T extends Drawable> {
  /** Whether the full eraser removes the kind when it finds it under the pointer. */
  readonly full: boolean;
  /** The partial eraser of radius r (item units) centred on c. */
  partial(item: T, c: Point, r: number, surface: Surface): EraseResult<T>;
}

export interface KindModule<
  T extends Drawable = Drawable,
  Name extends string = string,
  Replaceable extends boolean = boolean,
> {
  /** The `type` of its records; null for shapes, which take every tag the others leave. */
  readonly tag: string | null;
  /** The store list that holds the kind, and its single selection. */
  readonly list: ListKeyOf<T>;
  readonly selection: SelectionKey;
  /** The suffix of the store's typed operations: addShape, updatePenStroke, … */
  readonly storeName: Name;
  /**
   * What adding one does to the single selections: whether it becomes selected. One that does
   * clears the selections of the drawn kinds (all but images and effects) and `alsoClears`.
   */
  readonly onAdd: { readonly selects: boolean; readonly alsoClears?: readonly SelectionKey[] };
  /** The editor's store holds the kind, the whiteboard's does not. */
  readonly editorOnly?: true;
  /** Only the whiteboard makes the kind: the editor's store keeps its list empty and never saves it. */
  readonly whiteboardOnly?: true;
  /** Whether the store offers replaceX (the eraser puts pieces in place of an item). */
  readonly replaceable: Replaceable;
  readonly hitKind: HitKind;
  owns(item: Drawable): item is T;
  /** Unrotated box in item units; null when the item has none. */
  bounds(item: T): Box | null;
  /** The box as drawn (turned with the item): what the spatial index holds. */
  indexBox(item: T): Box | null;
  hit(x: number, y: number, item: T, q: HitContext): boolean;
  paint(state: PaintState, item: T, options: PaintOptions): void;
  /** A copy moved by (dx, dy): duplicates and drags move every kind this way. */
  moveBy(item: T, dx: number, dy: number): T;
  readonly eraser: EraserNeeds<T>;
  /** Whether a drag override replaces it in its own list, and whether its connectors follow it. */
  readonly drag: { readonly inOwnList: boolean; readonly movesConnectors: boolean };
}
