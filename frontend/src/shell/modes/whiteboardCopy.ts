// Putting the editor's capture and its items on the whiteboard, scaled down to fit a
// 1200 × 900 area centred on the whiteboard's origin.
import type {
  ArrowStroke,
  EffectRegion,
  HighlighterStroke,
  LineStroke,
  PenStroke,
  ShapeItem,
  StrokePoint,
  TextItem,
  WhiteboardImage,
} from '../../engine/model';
import { ITEM_LIST_KEYS_WHITEBOARD, type ItemStore } from '../../engine/store';

export const WHITEBOARD_COPY_MAX_WIDTH = 1200;
export const WHITEBOARD_COPY_MAX_HEIGHT = 900;

export interface EditorItemsCopy {
  shapes: ShapeItem[];
  penStrokes: PenStroke[];
  highlighterStrokes: HighlighterStroke[];
  lineStrokes: LineStroke[];
  arrowStrokes: ArrowStroke[];
  textItems: TextItem[];
  whiteboardImages: WhiteboardImage[];
  effectRegions: EffectRegion[];
}

type Lists = { [K in keyof EditorItemsCopy]: readonly EditorItemsCopy[K][number][] };

/** A deep copy of the eight lists, or null when the editor holds no item. */
export function copyEditorItems(lists: Lists): EditorItemsCopy | null {
  // The eight lists a whiteboard holds: everything but the editor's screenshot images.
  if (ITEM_LIST_KEYS_WHITEBOARD.every((k) => lists[k].length === 0)) return null;
  return structuredClone(
    Object.fromEntries(ITEM_LIST_KEYS_WHITEBOARD.map((k) => [k, lists[k]])),
  ) as unknown as EditorItemsCopy;
}

export const whiteboardCopyScale = (width: number, height: number): number =>
  Math.min(1, WHITEBOARD_COPY_MAX_WIDTH / width, WHITEBOARD_COPY_MAX_HEIGHT / height);

const strip = <T extends { id: string; zIndex: number }>({ id: _id, zIndex: _z, ...rest }: T) => rest;

export function copyCaptureToWhiteboard(
  store: Pick<
    ItemStore,
    | 'addWhiteboardImage'
    | 'addShape'
    | 'addPenStroke'
    | 'addHighlighterStroke'
    | 'addLineStroke'
    | 'addArrowStroke'
    | 'addTextItem'
    | 'addEffectRegion'
  >,
  screenshot: { dataUrl: string; width: number; height: number },
  items: EditorItemsCopy | null,
): void {
  const s = whiteboardCopyScale(screenshot.width, screenshot.height);
  const x0 = (-screenshot.width * s) / 2;
  const y0 = (-screenshot.height * s) / 2;
  const px = (x: number) => x * s + x0;
  const py = (y: number) => y * s + y0;
  const point = (p: StrokePoint): StrokePoint => ({ ...p, x: px(p.x), y: py(p.y) });

  store.addWhiteboardImage({
    type: 'image',
    x: x0,
    y: y0,
    width: screenshot.width * s,
    height: screenshot.height * s,
    dataUrl: screenshot.dataUrl,
    opacity: 100,
    rotation: 0,
  });
  if (!items) return;
  for (const i of items.shapes)
    store.addShape({ ...strip(i), x: px(i.x), y: py(i.y), width: i.width * s, height: i.height * s });
  for (const i of items.penStrokes)
    store.addPenStroke({ ...strip(i), points: i.points.map(point), width: i.width * s });
  for (const i of items.highlighterStrokes)
    store.addHighlighterStroke({ ...strip(i), points: i.points.map(point), width: i.width * s });
  for (const i of items.lineStrokes)
    store.addLineStroke({
      ...strip(i),
      startX: px(i.startX),
      startY: py(i.startY),
      endX: px(i.endX),
      endY: py(i.endY),
      width: i.width * s,
    });
  for (const i of items.arrowStrokes)
    store.addArrowStroke({
      ...strip(i),
      startX: px(i.startX),
      startY: py(i.startY),
      endX: px(i.endX),
      endY: py(i.endY),
      width: i.width * s,
    });
  for (const i of items.textItems) store.addTextItem({ ...strip(i), x: px(i.x), y: py(i.y), fontSize: i.fontSize * s });
  for (const i of items.effectRegions)
    store.addEffectRegion({ ...strip(i), points: i.points.map(point), strokeWidth: i.strokeWidth * s });
  for (const i of items.whiteboardImages)
    store.addWhiteboardImage({ ...strip(i), x: px(i.x), y: py(i.y), width: i.width * s, height: i.height * s });
}
