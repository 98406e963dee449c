// Putting the editor's capture and its items on the whiteboard, scaled down to fit a
// 1200 × 900 area centred on the whiteboard's origin.
import { LIST_KEYS } from '../../engine/kinds';
import { mapLists, type ArrowStroke, type ItemLists, type LineStroke, type TransformFields } from '../../engine/model';
import type { ItemStore } from '../../engine/store';

export const WHITEBOARD_COPY_MAX_WIDTH = 1200;
export const WHITEBOARD_COPY_MAX_HEIGHT = 900;

/** Every list of the editor; its attached images become plain images on the whiteboard. */
export type EditorItemsCopy = Required<ItemLists>;

/** A deep copy of the lists, or null when the editor holds no item. */
export function copyEditorItems(lists: Partial<ItemLists>): EditorItemsCopy | null {
  if (LIST_KEYS.every((k) => (lists[k] ?? []).length === 0)) return null;
  return structuredClone(mapLists(lists, LIST_KEYS));
}

export const whiteboardCopyScale = (width: number, height: number): number =>
  Math.min(1, WHITEBOARD_COPY_MAX_WIDTH / width, WHITEBOARD_COPY_MAX_HEIGHT / height);

const strip = <T extends { id: string; zIndex: number }>({ id: _id, zIndex: _z, ...rest }: T) => rest;

type Point = { x: number; y: number };

/**
 * The renderer may draw a path-like item moved, scaled and rotated by its transform fields
 * (position, then rotation, then scale). The copy bakes that into the points, so the whiteboard
 * shows the item where the editor did. A pen stroke's rotation is its own (about the centre of
 * its points) and stays.
 */
function bakeTransform(t: TransformFields, withRotation: boolean) {
  const sx = t.scaleX ?? 1;
  const sy = t.scaleY ?? 1;
  const angle = withRotation ? ((t.rotation ?? 0) * Math.PI) / 180 : 0;
  const cos = Math.cos(angle);
  const sin = Math.sin(angle);
  const dx = t.x ?? 0;
  const dy = t.y ?? 0;
  return {
    point: (p: Point): Point => {
      const x = p.x * sx;
      const y = p.y * sy;
      return { x: dx + x * cos - y * sin, y: dy + x * sin + y * cos };
    },
    /** Strokes scale with their item. */
    widthScale: (Math.abs(sx) + Math.abs(sy)) / 2,
  };
}

const NO_TRANSFORM = { x: undefined, y: undefined, scaleX: undefined, scaleY: undefined };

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
  const place = (p: Point): Point => ({ x: px(p.x), y: py(p.y) });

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
  // The store names each copy anew; connectors follow their shapes to the new names.
  const newIds = new Map<string, string>();
  const keep = (old: string, id: string) => void newIds.set(old, id);
  const box = <T extends { x: number; y: number; width: number; height: number }>(i: T) => ({
    x: px(i.x),
    y: py(i.y),
    width: i.width * s,
    height: i.height * s,
  });

  for (const i of items.shapes) keep(i.id, store.addShape({ ...strip(i), ...box(i) }));
  for (const i of items.whiteboardImages) keep(i.id, store.addWhiteboardImage({ ...strip(i), ...box(i) }));
  for (const i of items.screenshotImages)
    keep(i.id, store.addWhiteboardImage({ ...strip(i), type: 'image', ...box(i) }));
  for (const i of items.penStrokes) {
    const t = bakeTransform(i, false);
    const points = i.points.map((p) => ({ ...p, ...place(t.point(p)) }));
    keep(i.id, store.addPenStroke({ ...strip(i), ...NO_TRANSFORM, points, width: i.width * t.widthScale * s }));
  }
  for (const i of items.highlighterStrokes) {
    const t = bakeTransform(i, true);
    const points = i.points.map((p) => ({ ...p, ...place(t.point(p)) }));
    keep(
      i.id,
      store.addHighlighterStroke({
        ...strip(i),
        ...NO_TRANSFORM,
        rotation: undefined,
        points,
        width: i.width * t.widthScale * s,
      }),
    );
  }
  const ends = (i: LineStroke | ArrowStroke) => {
    const t = bakeTransform(i, true);
    const a = place(t.point({ x: i.startX, y: i.startY }));
    const b = place(t.point({ x: i.endX, y: i.endY }));
    return {
      ...NO_TRANSFORM,
      rotation: undefined,
      startX: a.x,
      startY: a.y,
      endX: b.x,
      endY: b.y,
      width: i.width * t.widthScale * s,
    };
  };
  for (const i of items.lineStrokes) keep(i.id, store.addLineStroke({ ...strip(i), ...ends(i) }));
  for (const i of items.textItems)
    keep(i.id, store.addTextItem({ ...strip(i), x: px(i.x), y: py(i.y), fontSize: i.fontSize * s }));
  for (const i of items.effectRegions) {
    const t = bakeTransform(i, true);
    const points = i.points.map((p) => ({ ...p, ...place(t.point(p)) }));
    keep(
      i.id,
      store.addEffectRegion({
        ...strip(i),
        ...NO_TRANSFORM,
        rotation: undefined,
        points,
        strokeWidth: i.strokeWidth * t.widthScale * s,
      }),
    );
  }
  // Last, so that every shape they name already has its new name.
  const linked = (old: string | undefined) => (old === undefined ? undefined : newIds.get(old));
  for (const i of items.arrowStrokes)
    store.addArrowStroke({
      ...strip(i),
      ...ends(i),
      sourceShapeId: linked(i.sourceShapeId),
      targetShapeId: linked(i.targetShapeId),
    });
}
