// The option bar of the single selected shape, arrow or line, above it on screen; none while
// anything is dragged, drawn or typed. Shapes hang the bar on their top centre, arrows and lines on
// the middle of their ends at the height of the higher end.
import { getDrawableBounds } from '../engine/kinds';
import { ArrowOptionsPopover, LineOptionsPopover, ShapeOptionsPopover } from '../engine/options';
import type { SurfaceController } from '../engine/surface';
import type { ItemStoreState } from '../engine/store';

export function ItemOptionBars({
  controller,
  state,
  origin,
}: {
  controller: SurfaceController;
  state: ItemStoreState;
  origin: { left: number; top: number };
}) {
  if (controller.gesture.kind !== 'idle' || controller.text.editing || state.selectedIds.size > 0) return null;
  const screen = (p: { x: number; y: number }) => {
    const s = controller.toScreen(p);
    return { x: origin.left + s.x, y: origin.top + s.y };
  };
  const middleOfEnds = (ends: { startX: number; startY: number; endX: number; endY: number }) => {
    const a = screen({ x: ends.startX, y: ends.startY });
    const b = screen({ x: ends.endX, y: ends.endY });
    return { x: (a.x + b.x) / 2, y: Math.min(a.y, b.y) };
  };
  // Keyed by the item, so that another selection starts with no sub-panel open and the bar unmoved.
  const arrow = state.selectedArrowStrokeId && state.arrowStrokes.find((a) => a.id === state.selectedArrowStrokeId);
  if (!state.selectedShapeId && arrow)
    return <ArrowOptionsPopover key={arrow.id} arrowId={arrow.id} position={middleOfEnds(arrow)} kind="whiteboard" />;
  const line = state.selectedLineStrokeId && state.lineStrokes.find((l) => l.id === state.selectedLineStrokeId);
  if (!state.selectedShapeId && line)
    return <LineOptionsPopover key={line.id} lineId={line.id} position={middleOfEnds(line)} kind="whiteboard" />;
  const pick = state.selectedShapeId ? state.shapes.find((s) => s.id === state.selectedShapeId) : undefined;
  if (!pick) return null;
  const box = getDrawableBounds(pick);
  if (!box) return null;
  const position = screen({ x: box.x + box.width / 2, y: box.y });
  return <ShapeOptionsPopover key={pick.id} shapeId={pick.id} position={position} kind="whiteboard" />;
}
