import {
  isArrowStroke,
  isEffectRegion,
  isHighlighterStroke,
  isLineStroke,
  isPenStroke,
  isScreenshotImage,
  isTextItem,
  isWhiteboardImage,
  type Drawable,
} from '../model';
import { paintArrow } from './arrow';
import { paintImageItem, type ImageItem } from './image';
import { paintLine } from './line';
import { PaintState } from './paintState';
import { featurePainter } from './painters';
import { paintPenStroke } from './pen';
import { paintShape } from './shape';
import { paintTextItem } from './text';

export interface DrawItemOptions {
  /** Screen pixels per item unit. */
  viewScale?: number;
  /** The shape or text item being edited in place draws no text. */
  editingTextId?: string | null;
  /** Supplies decoded images for image items; without it images draw nothing. */
  imageSource?: (item: ImageItem) => CanvasImageSource | null;
  /**
   * The state of a run of items on this context (`beginPaint`): the items share it and leave
   * their colours, widths and turns on the context for the next one, and the run's `end` gives
   * the context back. Without it the item keeps a state of its own and leaves the context as it
   * found it.
   */
  state?: PaintState;
}

function paintItem(state: PaintState, item: Drawable, options: DrawItemOptions): void {
  const viewScale = options.viewScale ?? 1;
  if (isPenStroke(item)) paintPenStroke(state, item);
  else if (isHighlighterStroke(item)) {
    const painter = featurePainter('highlighter');
    if (painter) {
      state.settle();
      painter(state.ctx, item, viewScale);
    }
  } else if (isLineStroke(item)) paintLine(state, item);
  else if (isArrowStroke(item)) paintArrow(state, item);
  else if (isTextItem(item)) {
    if (item.id !== options.editingTextId) paintTextItem(state, item);
  } else if (isWhiteboardImage(item) || isScreenshotImage(item)) paintImageItem(state, item, options.imageSource?.(item) ?? null);
  else if (isEffectRegion(item)) {
    const painter = featurePainter('effect');
    if (painter) {
      state.settle();
      painter(state.ctx, item, viewScale);
    }
  } else paintShape(state, item, options.editingTextId, viewScale);
}

/** Draws one item of any kind in item space. */
export function drawItem(ctx: CanvasRenderingContext2D, item: Drawable, options: DrawItemOptions = {}): void {
  const state = options.state;
  if (state && state.ctx === ctx) {
    paintItem(state, item, options);
    return;
  }
  const own = PaintState.begin(ctx);
  try {
    paintItem(own, item, options);
  } finally {
    own.end();
  }
}
