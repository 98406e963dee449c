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
import { drawArrow } from './arrow';
import { drawImageItem, type ImageItem } from './image';
import { drawLine } from './line';
import { featurePainter } from './painters';
import { drawPenStroke } from './pen';
import { drawShape } from './shape';
import { drawTextItem } from './text';

export interface DrawItemOptions {
  /** Screen pixels per item unit. */
  viewScale?: number;
  /** The shape or text item being edited in place draws no text. */
  editingTextId?: string | null;
  /** Supplies decoded images for image items; without it images draw nothing. */
  imageSource?: (item: ImageItem) => CanvasImageSource | null;
}

/** Draws one item of any kind in item space. */
export function drawItem(ctx: CanvasRenderingContext2D, item: Drawable, options: DrawItemOptions = {}): void {
  const viewScale = options.viewScale ?? 1;
  if (isPenStroke(item)) drawPenStroke(ctx, item);
  else if (isHighlighterStroke(item)) featurePainter('highlighter')?.(ctx, item, viewScale);
  else if (isLineStroke(item)) drawLine(ctx, item);
  else if (isArrowStroke(item)) drawArrow(ctx, item);
  else if (isTextItem(item)) {
    if (item.id !== options.editingTextId) drawTextItem(ctx, item);
  } else if (isWhiteboardImage(item) || isScreenshotImage(item)) drawImageItem(ctx, item, options.imageSource?.(item) ?? null);
  else if (isEffectRegion(item)) featurePainter('effect')?.(ctx, item, viewScale);
  else drawShape(ctx, item, { editingTextId: options.editingTextId, viewScale });
}
