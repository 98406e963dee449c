// The option bars over the editor's selection: the single shape, arrow or line, placed from image
// coordinates through the view transform; none while anything is dragged, drawn or typed.
import { getDrawableBounds } from '../../engine/kinds';
import { ArrowOptionsPopover, LineOptionsPopover, ShapeOptionsPopover } from '../../engine/options';
import type { SurfaceController } from '../../engine/surface';
import type { ItemStoreState } from '../../engine/store';

export function ItemBars({
  controller,
  state,
  tool,
  origin,
}: {
  controller: SurfaceController;
  state: ItemStoreState;
  tool: string;
  origin: { left: number; top: number };
}) {
  if (controller.gesture.kind !== 'idle' || controller.text.editing || state.selectedIds.size > 0) return null;
  if (state.isDragging || state.isDrawing || state.isEditingShapeText) return null;
  const screen = (p: { x: number; y: number }) => {
    const s = controller.toScreen(p);
    return { x: origin.left + s.x, y: origin.top + s.y };
  };
  const middleOfEnds = (ends: { startX: number; startY: number; endX: number; endY: number }) => {
    const a = screen({ x: ends.startX, y: ends.startY });
    const b = screen({ x: ends.endX, y: ends.endY });
    return { x: (a.x + b.x) / 2, y: Math.min(a.y, b.y) };
  };
  const arrow = state.selectedArrowStrokeId && state.arrowStrokes.find((a) => a.id === state.selectedArrowStrokeId);
  if (arrow && (tool === 'arrow' || tool === 'select'))
    return <ArrowOptionsPopover key={arrow.id} arrowId={arrow.id} position={middleOfEnds(arrow)} kind="editor" />;
  const line = state.selectedLineStrokeId && state.lineStrokes.find((l) => l.id === state.selectedLineStrokeId);
  if (line && (tool === 'line' || tool === 'select'))
    return <LineOptionsPopover key={line.id} lineId={line.id} position={middleOfEnds(line)} kind="editor" />;
  const shape = state.selectedShapeId ? state.shapes.find((s) => s.id === state.selectedShapeId) : undefined;
  if (!shape || (tool !== 'shapes' && tool !== 'select')) return null;
  const box = getDrawableBounds(shape);
  if (!box) return null;
  const close = () => controller.store.selectShape(null);
  return (
    <ShapeOptionsPopover
      key={shape.id}
      shapeId={shape.id}
      position={screen({ x: box.x + box.width / 2, y: box.y })}
      onDelete={close}
      kind="editor"
    />
  );
}
