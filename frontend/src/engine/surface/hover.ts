// The cursor and hover records for a pointer with no gesture under way: the same press order
// that a press would follow says what the pointer is over.
import { resolvePortHover, type PortHover } from '../connectors/gestures';
import { getResizeCursor, SURFACE_CURSORS } from '../panels/cursors';
import { hitTestShape, lineEndAt } from '../hit/itemHits';
import { END_GRAB_PX } from '../hit/surface';
import { getRotationHandlePosition } from '../hit/handles';
import { moduleOf } from '../kinds';
import type { HoverRecord } from '../renderer/types';
import type { Point } from '../geometry/vec';
import { itemUnderPress, resolvePress, type PressContext } from './pressResolution';

/** Tools whose surface cursor is a drawing of the tool rather than a hover cursor. */
const IMAGE_CURSORS: Readonly<Record<string, string>> = {
  pen: SURFACE_CURSORS.pen,
  highlighter: SURFACE_CURSORS.highlighter,
  eraser: SURFACE_CURSORS.eraser,
  blur: SURFACE_CURSORS.effect,
  pixelate: SURFACE_CURSORS.effect,
  redact: SURFACE_CURSORS.effect,
  spotlight: SURFACE_CURSORS.spotlight,
};

export interface HoverResult {
  cursor: string;
  /** The rotation icon under the pointer, in item units, for the "Rotate" tooltip. */
  rotateIcon?: { x: number; y: number } | null;
  hover: HoverRecord;
  port: PortHover | null;
}

/** Whether p is on an end of the selected arrow, where a press drags the end rather than a port. */
function onSelectedArrowEnd(p: Point, c: PressContext): boolean {
  const id = c.state.selectedArrowStrokeId;
  const arrow = id ? c.state.arrowStrokes.find((a) => a.id === id) : undefined;
  return !!arrow && lineEndAt(p.x, p.y, arrow, END_GRAB_PX / c.s) !== null;
}

export function computeHover(p: Point, c: PressContext, effectTool: boolean): HoverResult {
  const hover: HoverRecord = { shapeId: null, penStrokeId: null, textId: null, portShapeId: null, portDirection: null };
  const item = itemUnderPress(p.x, p.y, c);
  if (item) {
    if (item.type === 'text') hover.textId = item.id;
    else if (moduleOf(item).hitKind === 'shape' || moduleOf(item).hitKind === 'image') hover.shapeId = item.id;
    else hover.penStrokeId = item.id;
  }
  let port: PortHover | null = null;
  if (c.ports && !effectTool && !onSelectedArrowEnd(p, c)) {
    const under =
      c.state.shapes
        .slice()
        .reverse()
        .find((s) => hitTestShape(p.x, p.y, s, c.surface)) ?? null;
    port = resolvePortHover(p.x, p.y, c.state.shapes, c.s, c.surface, under);
    if (port) {
      hover.portShapeId = port.shapeId;
      hover.portDirection = port.direction;
    }
  }
  if (c.tool === 'zoom-in') return { cursor: 'crosshair', hover, port };
  if (port?.onPort && !(c.tool in IMAGE_CURSORS)) return { cursor: 'crosshair', hover, port };
  // The pen and highlighter still grab the selection's rotation icons; the other drawn-cursor
  // tools never reach the selection with a press.
  const pressReaches = !(c.tool in IMAGE_CURSORS) || c.tool === 'pen' || c.tool === 'highlighter';
  const grab = pressReaches && !port?.onPort ? resolvePress(p.x, p.y, { ...c, toggling: false, ports: false }) : null;
  const target = grab?.kind === 'item' ? null : grab;
  const rotateIcon = target?.kind === 'rotate' ? getRotationHandlePosition(target.item, c.s) : null;
  if (c.tool in IMAGE_CURSORS) return { cursor: IMAGE_CURSORS[c.tool], hover, port, rotateIcon };
  if (target) {
    if (target.kind === 'rotate') return { cursor: 'pointer', hover, port, rotateIcon };
    if (target.kind === 'resize') {
      const turn = target.item.type === 'text' ? ((target.item as { rotation?: number }).rotation ?? 0) : 0;
      return { cursor: getResizeCursor(target.handle, turn), hover, port };
    }
    if (target.kind === 'end') return { cursor: 'grab', hover, port };
    return { cursor: 'move', hover, port };
  }
  if (c.tool === 'text') return { cursor: item?.type === 'text' ? 'pointer' : 'text', hover, port };
  // The line and arrow tools draw wherever the selection is not under the pointer.
  if (c.tool === 'line' || c.tool === 'arrow') return { cursor: 'crosshair', hover, port };
  if (item) return { cursor: 'pointer', hover, port };
  if (c.tool === 'shapes') return { cursor: 'crosshair', hover, port };
  return { cursor: 'default', hover, port };
}
