// The cursor and hover records for a pointer with no gesture under way: the same press order
// that a press would follow says what the pointer is over.
import { resolvePortHover, type PortHover } from '../connectors/gestures';
import { getResizeCursor, SURFACE_CURSORS } from '../panels/cursors';
import { hitTestShape } from '../hit/itemHits';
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

export function computeHover(p: Point, c: PressContext, effectTool: boolean): HoverResult {
  const hover: HoverRecord = { shapeId: null, penStrokeId: null, textId: null, portShapeId: null, portDirection: null };
  const item = itemUnderPress(p.x, p.y, c);
  if (item) {
    if (item.type === 'text') hover.textId = item.id;
    else if (moduleOf(item).hitKind === 'shape' || moduleOf(item).hitKind === 'image') hover.shapeId = item.id;
    else hover.penStrokeId = item.id;
  }
  let port: PortHover | null = null;
  if (c.ports && !effectTool) {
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
  if (c.tool in IMAGE_CURSORS) return { cursor: IMAGE_CURSORS[c.tool], hover, port };
  if (c.tool === 'zoom-in') return { cursor: 'crosshair', hover, port };
  if (port?.onPort) return { cursor: 'crosshair', hover, port };
  const target = resolvePress(p.x, p.y, { ...c, toggling: false, ports: false });
  if (target) {
    if (target.kind === 'rotate')
      return { cursor: 'pointer', hover, port, rotateIcon: getRotationHandlePosition(target.item, c.s) };
    if (target.kind === 'resize') {
      const turn = target.item.type === 'text' ? ((target.item as { rotation?: number }).rotation ?? 0) : 0;
      return { cursor: getResizeCursor(target.handle, turn), hover, port };
    }
    if (target.kind === 'end') return { cursor: 'grab', hover, port };
    return { cursor: 'move', hover, port };
  }
  if (c.tool === 'text') return { cursor: item?.type === 'text' ? 'pointer' : 'text', hover, port };
  if (item) return { cursor: 'pointer', hover, port };
  if (c.tool === 'line' || c.tool === 'arrow' || c.tool === 'shapes') return { cursor: 'crosshair', hover, port };
  return { cursor: 'default', hover, port };
}
