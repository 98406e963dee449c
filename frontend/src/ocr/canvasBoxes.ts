// Turning an entry's regions into boxes on a canvas, and the pointer handling every canvas shares.
import { useCallback, useEffect, useMemo, useRef, type RefObject } from 'react';
import type { OcrEntry } from './entries';
import { createHoverTracker, hitTestBoxes, OCR_MIN_BOX_PX } from './hover';
import { ocrDisplayScale } from './keys';
import { useOptionalOcr } from './ocrContext';
import type { OcrHighlightBox } from './OcrRegionHighlights';
import { boxKey } from './OcrRegionHighlights';

/** Where an image is drawn, in display pixels relative to the box layer's container. */
interface ShownImage {
  left: number;
  top: number;
  width: number;
  height: number;
  /** The image's own pixel size when known; else the entry's decoded size stands in. */
  sourceWidth?: number;
  sourceHeight?: number;
  /** The picture's turn in degrees clockwise about its centre; its boxes turn with it. */
  rotation?: number;
}

export function regionBoxes(entry: OcrEntry | undefined, shown: ShownImage): OcrHighlightBox[] {
  if (!entry || entry.regions.length === 0) return [];
  const sw = shown.sourceWidth && shown.sourceWidth > 0 ? shown.sourceWidth : entry.imageWidth;
  const sh = shown.sourceHeight && shown.sourceHeight > 0 ? shown.sourceHeight : entry.imageHeight;
  if (!(sw > 0) || !(sh > 0)) return [];
  const { scaleX, scaleY } = ocrDisplayScale(shown.width, shown.height, sw, sh);
  const turn = shown.rotation
    ? { rotation: shown.rotation, pivotX: shown.left + shown.width / 2, pivotY: shown.top + shown.height / 2 }
    : {};
  return entry.regions.map((region) => ({
    ...turn,
    sourceKey: entry.sourceKey,
    regionId: region.id,
    left: shown.left + region.rect.x * scaleX,
    top: shown.top + region.rect.y * scaleY,
    width: Math.max(OCR_MIN_BOX_PX, region.rect.width * scaleX),
    height: Math.max(OCR_MIN_BOX_PX, region.rect.height * scaleY),
  }));
}

export interface OcrPointerHandlers {
  onPointerMove(e: React.PointerEvent): void;
  onPointerLeave(): void;
  /** Attach in the capture phase so a press on a box never reaches the drawing under it. */
  onPointerDownCapture(e: React.PointerEvent): void;
  onContextMenuCapture(e: React.MouseEvent): void;
}

/** Whether a press at the window point lands on an annotation drawn over the image. */
export type PressesItem = (clientX: number, clientY: number) => boolean;

/**
 * Hover, pick, double-click copy and the text menu over `boxes`, whose positions are relative to
 * `container`. While not `enabled` a press only clears the pick and nothing is hovered. A press
 * on an annotation (`pressesItem`) clears the pick and goes on to the drawing.
 */
export function useOcrBoxPointer(
  boxes: readonly OcrHighlightBox[],
  container: RefObject<HTMLElement | null>,
  enabled: boolean,
  pressesItem?: PressesItem,
): OcrPointerHandlers & { hoveredKey: string | null; selectedKey: string | null } {
  const ocr = useOptionalOcr();
  const boxesRef = useRef(boxes);
  boxesRef.current = boxes;
  const ocrRef = useRef(ocr);
  ocrRef.current = ocr;
  const onItem = (e: React.MouseEvent) => pressesItem?.(e.clientX, e.clientY) ?? false;

  const local = useCallback(
    (clientX: number, clientY: number) => {
      const r = container.current?.getBoundingClientRect();
      return { x: clientX - (r?.left ?? 0), y: clientY - (r?.top ?? 0) };
    },
    [container],
  );

  const tracker = useMemo(
    () =>
      createHoverTracker(
        (x, y) => hitTestBoxes(boxesRef.current, x, y),
        (box) => {
          const o = ocrRef.current;
          if (!o) return;
          // Only a change of box is news; the same box under a moving pointer is not.
          const next = box ? boxKey(box) : null;
          if (next === (o.hovered ? boxKey(o.hovered) : null)) return;
          if (box) o.setHoveredRegion({ sourceKey: box.sourceKey, regionId: box.regionId });
          else o.clearHovered();
        },
      ),
    [],
  );
  useEffect(() => () => tracker.dispose(), [tracker]);
  useEffect(() => {
    if (!enabled) {
      tracker.dispose();
      if (ocrRef.current?.hovered) ocrRef.current.clearHovered();
    }
  }, [enabled, tracker]);

  const handlers: OcrPointerHandlers = {
    onPointerMove: (e) => {
      if (!enabled || !ocr) return;
      const p = local(e.clientX, e.clientY);
      tracker.move(p.x, p.y);
    },
    onPointerLeave: () => {
      if (ocr) tracker.leave();
    },
    onPointerDownCapture: (e) => {
      if (!ocr || e.button !== 0) return;
      const p = local(e.clientX, e.clientY);
      const box = enabled && !onItem(e) ? hitTestBoxes(boxesRef.current, p.x, p.y) : null;
      if (!box) {
        if (ocr.selected) ocr.clearSelection();
        return;
      }
      e.stopPropagation();
      e.preventDefault();
      ocr.selectRegion({ sourceKey: box.sourceKey, regionId: box.regionId }, { x: e.clientX, y: e.clientY });
      if (e.detail >= 2) void ocr.copySelectedText();
    },
    onContextMenuCapture: (e) => {
      if (!ocr) return;
      const p = local(e.clientX, e.clientY);
      const box = enabled && !onItem(e) ? hitTestBoxes(boxesRef.current, p.x, p.y) : null;
      if (!box) {
        if (ocr.selected) ocr.clearSelection();
        return;
      }
      e.preventDefault();
      e.stopPropagation();
      ocr.selectRegion({ sourceKey: box.sourceKey, regionId: box.regionId }, { x: e.clientX, y: e.clientY });
      ocr.openTextMenu({ x: e.clientX, y: e.clientY });
    },
  };
  return {
    ...handlers,
    hoveredKey: ocr?.hovered ? boxKey(ocr.hovered) : null,
    selectedKey: ocr?.selected ? boxKey(ocr.selected) : null,
  };
}
