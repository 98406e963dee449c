// The floating panels over the whiteboard's items, placed from world points through the camera.
// While an item is dragged they hang on its live position in the render engine.
import { useSyncExternalStore } from 'react';
import { useNotice } from '../../core';
import { SelectedCalloutPopover } from '../../engine/callouts';
import { ArrowOptionsPopover, LineOptionsPopover, ShapeOptionsPopover } from '../../engine/options';
import { canvasRenderer } from '../../engine/renderer';
import type { ItemStoreState } from '../../engine/store';
import { StrokeOptionsPopover } from '../../engine/strokes';
import { InlineTextToolbar } from '../../engine/text';
import type { SurfaceController } from '../../engine/surface';
import { InlineImageToolbar } from '../images/InlineImageToolbar';
import { boardPanels } from './panelTable';

const subscribe = (listener: () => void) => canvasRenderer.subscribeDragOverride(listener);
const dragged = () => canvasRenderer.getDragOverride();

export function BoardPanels({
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
  const override = useSyncExternalStore(subscribe, dragged, dragged);
  const { showNotice, notice } = useNotice();
  const panels = boardPanels({ state, tool, dragged: override, editingText: !!controller.text.editing });
  const screen = (p: { x: number; y: number }) => {
    const s = controller.toScreen(p);
    return { x: origin.left + s.x, y: origin.top + s.y };
  };
  const images = new Map(state.whiteboardImages.map((i) => [i.id, i]));
  return (
    <>
      {panels.map((panel) => {
        // Keyed by the item, so that another selection starts with no sub-panel open and the bar unmoved.
        const key = `${panel.kind}:${panel.id ?? ''}`;
        const at = panel.at ? screen(panel.at) : { x: 0, y: 0 };
        const id = panel.id ?? '';
        switch (panel.kind) {
          case 'pen-drawing':
            return <StrokeOptionsPopover key={key} mode="drawing" variant="whiteboard" />;
          case 'pen-selected':
            return <StrokeOptionsPopover key={key} mode="selected" position={at} variant="whiteboard" />;
          case 'shape':
            return <ShapeOptionsPopover key={key} shapeId={id} position={at} kind="whiteboard" />;
          case 'arrow':
            return <ArrowOptionsPopover key={key} arrowId={id} position={at} kind="whiteboard" />;
          case 'line':
            return <LineOptionsPopover key={key} lineId={id} position={at} kind="whiteboard" />;
          case 'callout':
            return (
              <SelectedCalloutPopover
                key={key}
                calloutId={id}
                position={at}
                notify={(text) => showNotice(text)}
                variant="whiteboard"
              />
            );
          case 'text':
          case 'shape-text': {
            if (!panel.box) return null;
            const scale = controller.scale;
            const bounds = { x: at.x, y: at.y, width: panel.box.width * scale, height: panel.box.height * scale };
            return (
              <InlineTextToolbar
                key={key}
                {...(panel.kind === 'text' ? { textId: id } : { shapeId: id })}
                textBounds={bounds}
                onClose={() =>
                  panel.kind === 'text' ? controller.store.selectTextItem(null) : controller.store.selectShape(null)
                }
                variant="whiteboard"
              />
            );
          }
          case 'image': {
            const image = images.get(id);
            if (!image || !panel.box) return null;
            const scale = controller.scale;
            const bounds = { left: at.x, top: at.y, width: panel.box.width * scale, height: panel.box.height * scale };
            return <InlineImageToolbar key={image.id} image={image} bounds={bounds} onClose={() => undefined} />;
          }
        }
      })}
      {notice}
    </>
  );
}
