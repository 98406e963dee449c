// What the editor's and the whiteboard's canvases do with text recognition: ask for their shown
// images a moment after the view settles, and lay the boxes and the progress card over them.
import { useCallback, useEffect, useMemo, useRef, type ReactNode, type RefObject } from 'react';
import { regionBoxes, useOcrBoxPointer, type OcrPointerHandlers, type PressesItem } from './canvasBoxes';
import { dataUrlFingerprint, ocrSourceKey } from './keys';
import type { OcrEntry } from './entries';
import { useOcrRequest, useOptionalOcr } from './ocrContext';
import { OcrCanvasProgressOverlay } from './OcrProgress';
import { OcrRegionHighlights, type OcrHighlightBox } from './OcrRegionHighlights';
import type { OcrRect } from './types';
import { panZoomViewportRect, scrollViewportRect, visibleSourceRect } from './viewport';

const WHITEBOARD_OCR_DELAY_MS = 350;
const EDITOR_OCR_DELAY_MS = 500;
const EDITOR_BASE_TILES = 3;
const EDITOR_ATTACHMENT_TILES = 2;

/** The fields of a placed image that recognition reads. */
interface PlacedImage {
  id: string;
  dataUrl: string;
  x: number;
  y: number;
  width: number;
  height: number;
  sourceWidth?: number;
  sourceHeight?: number;
  rotation?: number;
}

interface CanvasOcr {
  /** The box layer (put it in the container the boxes are measured against). */
  boxes: ReactNode;
  /** The progress card (put it in a positioned container that does not scroll). */
  progress: ReactNode;
  pointer: OcrPointerHandlers;
}

interface BoxLayerProps {
  /** The boxes of the entries; a new function is taken as a change of the view. */
  boxesOf(entries: Readonly<Record<string, OcrEntry>>): OcrHighlightBox[];
  container: RefObject<HTMLElement | null>;
  pointerEnabled: boolean;
  /** Where the layer leaves its pointer handling for the canvas to call. */
  handlers: RefObject<OcrPointerHandlers | null>;
  pressesItem?: PressesItem;
}

// Recognition's state (entries, hover, pick) changes often during a run and under the pointer;
// only this layer draws again then, never the whole canvas view around it.
function OcrBoxLayer({ boxesOf, container, pointerEnabled, handlers, pressesItem }: BoxLayerProps) {
  const entries = useOptionalOcr()?.entries;
  const boxes = useMemo(() => (entries ? boxesOf(entries) : []), [entries, boxesOf]);
  const { hoveredKey, selectedKey, ...pointer } = useOcrBoxPointer(boxes, container, pointerEnabled, pressesItem);
  // The canvas calls the latest handlers at its next event.
  handlers.current = pointer;
  return <OcrRegionHighlights regions={boxes} hoveredKey={hoveredKey} selectedKey={selectedKey} />;
}

function useLayers(
  present: boolean,
  boxesOf: BoxLayerProps['boxesOf'],
  container: RefObject<HTMLElement | null>,
  pointerEnabled: boolean,
  pressesItem?: PressesItem,
): CanvasOcr {
  const handlers = useRef<OcrPointerHandlers | null>(null);
  const pointer = useMemo<OcrPointerHandlers>(
    () => ({
      onPointerMove: (e) => handlers.current?.onPointerMove(e),
      onPointerLeave: () => handlers.current?.onPointerLeave(),
      onPointerDownCapture: (e) => handlers.current?.onPointerDownCapture(e),
      onContextMenuCapture: (e) => handlers.current?.onContextMenuCapture(e),
    }),
    [],
  );
  return {
    boxes: present ? (
      <OcrBoxLayer
        boxesOf={boxesOf}
        container={container}
        pointerEnabled={pointerEnabled}
        handlers={handlers}
        pressesItem={pressesItem}
      />
    ) : null,
    progress: present ? <OcrCanvasProgressOverlay /> : null,
    pointer,
  };
}

/** Runs `task` once `deps` have stayed the same for `ms`. */
function useSettled(task: () => void, ms: number, deps: readonly unknown[]) {
  const taskRef = useRef(task);
  taskRef.current = task;
  useEffect(() => {
    const timer = setTimeout(() => taskRef.current(), ms);
    return () => clearTimeout(timer);
    // The caller's deps decide when the view has changed.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, deps);
}

interface WhiteboardOcrOptions {
  images: readonly PlacedImage[];
  zoom: number;
  /** Screen position of the board's origin, in pixels of the view. */
  offsetX: number;
  offsetY: number;
  viewWidth: number;
  viewHeight: number;
  container: RefObject<HTMLElement | null>;
  pointerEnabled: boolean;
}

export function useWhiteboardOcr(o: WhiteboardOcrOptions): CanvasOcr {
  const ensure = useOcrRequest();
  useSettled(
    () => {
      if (!ensure) return;
      const view = panZoomViewportRect(o.viewWidth, o.viewHeight, o.zoom, o.offsetX, o.offsetY);
      for (const image of o.images) {
        const visible = visibleSourceRect(
          image.x,
          image.y,
          image.width,
          image.height,
          image.sourceWidth ?? 0,
          image.sourceHeight ?? 0,
          view,
        );
        if (!visible) continue;
        void ensure({
          sourceKey: ocrSourceKey('whiteboard-image', image.id),
          dataUrl: image.dataUrl,
          fingerprint: dataUrlFingerprint(image.dataUrl),
          viewportRect: visible,
          priority: 'background',
        });
      }
    },
    WHITEBOARD_OCR_DELAY_MS,
    [ensure, o.images, o.zoom, o.offsetX, o.offsetY, o.viewWidth, o.viewHeight],
  );
  const boxesOf = useCallback(
    (entries: Readonly<Record<string, OcrEntry>>) =>
      o.images.flatMap((image) =>
        regionBoxes(entries[ocrSourceKey('whiteboard-image', image.id)], {
          left: image.x * o.zoom + o.offsetX,
          top: image.y * o.zoom + o.offsetY,
          width: image.width * o.zoom,
          height: image.height * o.zoom,
          sourceWidth: image.sourceWidth,
          sourceHeight: image.sourceHeight,
          rotation: image.rotation,
        }),
      ),
    [o.images, o.zoom, o.offsetX, o.offsetY],
  );
  return useLayers(ensure !== null, boxesOf, o.container, o.pointerEnabled);
}

interface EditorOcrOptions {
  /** The screenshot being edited; its capture id names it. */
  screenshot: { captureId: string; dataUrl: string } | null;
  /** Image attachments, in image pixels of the screenshot. */
  attachments: readonly PlacedImage[];
  /** Display pixels per image pixel. */
  displayScale: number;
  /** The scrolled part of the image: scroll offsets and the visible size, in display pixels. */
  scroll: { left: number; top: number; width: number; height: number } | null;
  container: RefObject<HTMLElement | null>;
  /** Only the selection tool picks lines. */
  pointerEnabled: boolean;
  /** A press on an annotation goes to the annotation, never to a line under it. */
  pressesItem?: PressesItem;
}

export function useEditorOcr(o: EditorOcrOptions): CanvasOcr {
  const ensure = useOcrRequest();
  const viewRef = useRef<OcrRect | null>(null);
  viewRef.current = o.scroll
    ? scrollViewportRect(o.scroll.left, o.scroll.top, o.scroll.width, o.scroll.height, o.displayScale)
    : null;

  useSettled(
    () => {
      if (!ensure || !o.screenshot) return;
      void ensure({
        sourceKey: ocrSourceKey('screenshot-base', o.screenshot.captureId),
        dataUrl: o.screenshot.dataUrl,
        fingerprint: dataUrlFingerprint(o.screenshot.dataUrl),
        viewportRect: viewRef.current,
        priority: 'interactive',
        maxTilesOverride: EDITOR_BASE_TILES,
      });
    },
    EDITOR_OCR_DELAY_MS,
    [ensure, o.screenshot, o.scroll?.left, o.scroll?.top, o.scroll?.width, o.scroll?.height, o.displayScale],
  );

  useEffect(() => {
    if (!ensure) return;
    for (const image of o.attachments) {
      const visible = visibleSourceRect(
        image.x,
        image.y,
        image.width,
        image.height,
        image.sourceWidth ?? 0,
        image.sourceHeight ?? 0,
        viewRef.current,
      );
      void ensure({
        sourceKey: ocrSourceKey('screenshot-image', image.id),
        dataUrl: image.dataUrl,
        fingerprint: dataUrlFingerprint(image.dataUrl),
        viewportRect: visible,
        priority: 'interactive',
        maxTilesOverride: EDITOR_ATTACHMENT_TILES,
      });
    }
  }, [ensure, o.attachments]);

  const s = o.displayScale;
  const boxesOf = useCallback(
    (entries: Readonly<Record<string, OcrEntry>>) => {
      const base = o.screenshot
        ? (() => {
            const entry = entries[ocrSourceKey('screenshot-base', o.screenshot.captureId)];
            return entry
              ? regionBoxes(entry, { left: 0, top: 0, width: entry.imageWidth * s, height: entry.imageHeight * s })
              : [];
          })()
        : [];
      const attached = o.attachments.flatMap((image) =>
        regionBoxes(entries[ocrSourceKey('screenshot-image', image.id)], {
          left: image.x * s,
          top: image.y * s,
          width: image.width * s,
          height: image.height * s,
          sourceWidth: image.sourceWidth,
          sourceHeight: image.sourceHeight,
          rotation: image.rotation,
        }),
      );
      return [...base, ...attached];
    },
    [o.screenshot, o.attachments, s],
  );
  return useLayers(ensure !== null, boxesOf, o.container, o.pointerEnabled, o.pressesItem);
}
