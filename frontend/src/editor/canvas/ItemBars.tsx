// The option bars over the editor's selection, placed from image coordinates through the view
// transform: one shape (and a callout's card), arrow, line, pen or highlighter stroke, effect
// region or image attachment, or a bar for a selection of several; none while anything is dragged,
// drawn or typed.
import { SelectedCalloutPopover } from '../../engine/callouts';
import { EffectsPropertiesPanel } from '../../engine/effects';
import { getDrawableBounds } from '../../engine/kinds';
import { ArrowOptionsPopover, LineOptionsPopover, ShapeOptionsPopover } from '../../engine/options';
import { StrokeOptionsPopover } from '../../engine/strokes';
import { InlineTextToolbar } from '../../engine/text';
import { EFFECT_TOOLS, type SurfaceController } from '../../engine/surface';
import type { ItemStoreState } from '../../engine/store';
import type { EditorToolValue } from '../../engine/tools';
import { selectionBox, textBar } from './bars';
import { ImageAttachmentToolbar } from './ImageAttachmentToolbar';
import { MultiSelectionBar } from './MultiSelectionBar';

export function ItemBars({
  controller,
  state,
  tool,
  origin,
  notify,
}: {
  controller: SurfaceController;
  state: ItemStoreState;
  tool: Pick<EditorToolValue, 'selectedTool' | 'setSelectedTool'>;
  origin: { left: number; top: number };
  /** Shows a short notice (the callout card's numbering reset). */
  notify(text: string): void;
}) {
  const t = tool.selectedTool;
  const store = controller.store;
  const screen = (p: { x: number; y: number }) => {
    const s = controller.toScreen(p);
    return { x: origin.left + s.x, y: origin.top + s.y };
  };
  const busy = controller.gesture.kind !== 'idle' || state.isDragging || state.isDrawing;
  // The text bar restyles what is being typed too, so it stays up while the text is edited.
  if (!busy && state.selectedIds.size === 0) {
    const bar = textBar(state, t);
    if (bar) {
      const at = screen(bar.box);
      const bounds = { ...at, width: bar.box.width * controller.scale, height: bar.box.height * controller.scale };
      return (
        <InlineTextToolbar
          key={`${bar.kind}:${bar.id}`}
          {...(bar.kind === 'text' ? { textId: bar.id } : { shapeId: bar.id })}
          textBounds={bounds}
          onClose={() => (bar.kind === 'text' ? store.selectTextItem(null) : store.selectShape(null))}
          variant="editor"
        />
      );
    }
  }
  if (busy || controller.text.editing || state.isEditingShapeText) return null;
  if (state.selectedIds.size >= 2) {
    const items = store.getAllDrawables().filter((d) => state.selectedIds.has(d.id));
    const box = selectionBox(items);
    if (!box) return null;
    return (
      <MultiSelectionBar
        store={store}
        count={state.selectedIds.size}
        position={screen({ x: box.x + box.width / 2, y: box.y })}
        onDuplicated={() => tool.setSelectedTool('select')}
      />
    );
  }
  if (state.selectedIds.size > 0) return null;
  const middleOfEnds = (ends: { startX: number; startY: number; endX: number; endY: number }) => {
    const a = screen({ x: ends.startX, y: ends.startY });
    const b = screen({ x: ends.endX, y: ends.endY });
    return { x: (a.x + b.x) / 2, y: Math.min(a.y, b.y) };
  };
  const arrow = state.selectedArrowStrokeId && state.arrowStrokes.find((a) => a.id === state.selectedArrowStrokeId);
  if (arrow && (t === 'arrow' || t === 'select'))
    return <ArrowOptionsPopover key={arrow.id} arrowId={arrow.id} position={middleOfEnds(arrow)} kind="editor" />;
  const line = state.selectedLineStrokeId && state.lineStrokes.find((l) => l.id === state.selectedLineStrokeId);
  if (line && (t === 'line' || t === 'select'))
    return <LineOptionsPopover key={line.id} lineId={line.id} position={middleOfEnds(line)} kind="editor" />;

  // A stroke's bar hangs above the middle of its points at the highest one.
  const stroke =
    (state.selectedPenStrokeId && state.penStrokes.find((s) => s.id === state.selectedPenStrokeId)) ||
    (state.selectedHighlighterStrokeId &&
      state.highlighterStrokes.find((s) => s.id === state.selectedHighlighterStrokeId));
  if (stroke && (t === stroke.type || t === 'select')) {
    const box = getDrawableBounds(stroke);
    if (!box) return null;
    const top = screen({ x: box.x + box.width / 2, y: box.y });
    return <StrokeOptionsPopover key={stroke.id} mode="selected" position={top} variant="editor" />;
  }

  const region = state.selectedEffectRegionId && state.effectRegions.find((r) => r.id === state.selectedEffectRegionId);
  if (region) {
    const box = getDrawableBounds(region);
    const anchor = box && {
      ...screen({ x: box.x, y: box.y }),
      width: box.width * controller.scale,
      height: box.height * controller.scale,
    };
    return (
      <EffectsPropertiesPanel
        key={region.id}
        getAnchorRect={anchor ? () => anchor : undefined}
        onClose={() => {
          store.selectEffectRegion(null);
          if (EFFECT_TOOLS.has(tool.selectedTool)) tool.setSelectedTool('select');
        }}
      />
    );
  }

  const image =
    state.selectedScreenshotImageId && state.screenshotImages.find((i) => i.id === state.selectedScreenshotImageId);
  if (image && t === 'select')
    return <ImageAttachmentToolbar key={image.id} store={store} image={image} position={screen(image)} />;

  const shape = state.selectedShapeId ? state.shapes.find((s) => s.id === state.selectedShapeId) : undefined;
  if (!shape || (t !== 'shapes' && t !== 'select')) return null;
  const box = getDrawableBounds(shape);
  if (!box) return null;
  const close = () => store.selectShape(null);
  return (
    <>
      <ShapeOptionsPopover
        key={shape.id}
        shapeId={shape.id}
        position={screen({ x: box.x + box.width / 2, y: box.y })}
        onDelete={close}
        kind="editor"
      />
      {shape.type === 'callout' && t === 'select' && (
        <SelectedCalloutPopover
          key={`callout-${shape.id}`}
          calloutId={shape.id}
          position={screen({ x: box.x, y: box.y })}
          notify={notify}
          variant="editor"
        />
      )}
    </>
  );
}
