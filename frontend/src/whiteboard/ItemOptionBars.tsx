// The option bar of the single selected shape, arrow or line, above it on screen; none while
// anything is dragged, drawn or typed.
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
  const pick = state.selectedShapeId
    ? state.shapes.find((s) => s.id === state.selectedShapeId)
    : state.selectedArrowStrokeId
      ? state.arrowStrokes.find((a) => a.id === state.selectedArrowStrokeId)
      : state.selectedLineStrokeId
        ? state.lineStrokes.find((l) => l.id === state.selectedLineStrokeId)
        : undefined;
  const box = pick && getDrawableBounds(pick);
  if (!pick || !box) return null;
  const top = controller.toScreen({ x: box.x + box.width / 2, y: box.y });
  const position = { x: origin.left + top.x, y: origin.top + top.y };
  if (pick.type === 'arrow') return <ArrowOptionsPopover arrowId={pick.id} position={position} />;
  if (pick.type === 'line') return <LineOptionsPopover lineId={pick.id} position={position} />;
  return <ShapeOptionsPopover shapeId={pick.id} position={position} />;
}
