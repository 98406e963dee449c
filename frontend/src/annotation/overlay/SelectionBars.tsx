// The engine's option bars over the overlay's single selection, placed like the editor's. Closing
// or deleting through a bar drops that selection, so the bar does not come back on the next change.
import { ArrowOptionsPopover, LineOptionsPopover, ShapeOptionsPopover } from '../../engine/options';
import type { ItemStore, ItemStoreState } from '../../engine/store';
import { StrokeOptionsPopover } from '../../engine/strokes';
import { InlineTextToolbar } from '../../engine/text';
import { selectionBars } from './barTable';

interface SelectionBarsProps {
  state: ItemStoreState;
  store: Pick<
    ItemStore,
    | 'selectShape'
    | 'selectArrowStroke'
    | 'selectLineStroke'
    | 'selectTextItem'
    | 'selectPenStroke'
    | 'selectHighlighterStroke'
  >;
  tool: string;
}

export function SelectionBars({ state, store, tool }: SelectionBarsProps) {
  return (
    <>
      {selectionBars(state, tool).map((bar) => {
        const key = `${bar.kind}:${bar.id}`;
        switch (bar.kind) {
          case 'shape':
            return (
              <ShapeOptionsPopover
                key={key}
                shapeId={bar.id}
                position={bar.at}
                onDelete={() => store.selectShape(null)}
                kind="editor"
              />
            );
          case 'shape-text':
            return (
              <InlineTextToolbar
                key={key}
                shapeId={bar.id}
                textBounds={bar.box}
                onClose={() => store.selectShape(null)}
                variant="editor"
              />
            );
          case 'arrow':
            return (
              <ArrowOptionsPopover
                key={key}
                arrowId={bar.id}
                position={bar.at}
                onDelete={() => store.selectArrowStroke(null)}
                kind="editor"
              />
            );
          case 'line':
            return (
              <LineOptionsPopover
                key={key}
                lineId={bar.id}
                position={bar.at}
                onDelete={() => store.selectLineStroke(null)}
                kind="editor"
              />
            );
          case 'text':
            return (
              <InlineTextToolbar
                key={key}
                textId={bar.id}
                textBounds={bar.box}
                onClose={() => store.selectTextItem(null)}
                variant="editor"
              />
            );
          case 'stroke':
            return (
              <StrokeOptionsPopover
                key={key}
                mode="selected"
                position={bar.at}
                onDelete={() =>
                  state.selectedPenStrokeId === bar.id
                    ? store.selectPenStroke(null)
                    : store.selectHighlighterStroke(null)
                }
                variant="editor"
              />
            );
        }
      })}
    </>
  );
}
