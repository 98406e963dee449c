// A colour picked from the launcher becomes the drawing colour of every editor tool. Shapes get
// it too, until the editor is entered, which puts the standard shape look back.
import type { ItemStore } from '../../engine/store';

export function applyPickedColour(
  store: Pick<
    ItemStore,
    | 'updateDefaults'
    | 'updatePenDefaults'
    | 'updateHighlighterDefaults'
    | 'updateLineDefaults'
    | 'updateArrowDefaults'
    | 'updateTextDefaults'
  >,
  color: string,
): void {
  const solid = { color, type: 'solid' as const };
  store.updateDefaults({ fill: solid, border: { fill: solid, width: 2, type: 'solid', roundness: 8 } });
  store.updatePenDefaults({ color });
  store.updateHighlighterDefaults({ color });
  store.updateLineDefaults({ color });
  store.updateArrowDefaults({ color });
  store.updateTextDefaults({ color });
}
