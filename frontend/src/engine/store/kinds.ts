// The item kinds as the store's operations see them: their list and their single selection come
// from the kind table; which selections an add changes is the store's own rule.
import { ALL_KINDS, ITEM_KINDS, type ItemKind, type ItemOf, type StoreNameOf } from '../kinds/table';

export { ALL_KINDS, ITEM_KINDS, type ItemKind, type ItemOf, type StoreNameOf };

/** The kinds whose items the eraser can put pieces in place of. */
export const REPLACEABLE_KINDS = ALL_KINDS.filter((kind) => ITEM_KINDS[kind].replaceable);

/**
 * Which single selections an add changes: whether the new item becomes selected, and which other
 * kinds lose their selection.
 */
export const ADD_SELECTION: Record<ItemKind, { selects: boolean; clears: readonly ItemKind[] }> = {
  shape: { selects: true, clears: ['penStroke', 'highlighterStroke', 'lineStroke', 'arrowStroke', 'textItem'] },
  lineStroke: { selects: true, clears: ['shape', 'penStroke', 'highlighterStroke', 'arrowStroke', 'textItem'] },
  arrowStroke: { selects: true, clears: ['shape', 'penStroke', 'highlighterStroke', 'lineStroke', 'textItem'] },
  textItem: { selects: true, clears: ['shape', 'penStroke', 'highlighterStroke', 'lineStroke', 'arrowStroke'] },
  whiteboardImage: {
    selects: true,
    clears: ['shape', 'penStroke', 'highlighterStroke', 'lineStroke', 'arrowStroke', 'textItem', 'screenshotImage'],
  },
  screenshotImage: {
    selects: true,
    clears: ['shape', 'penStroke', 'highlighterStroke', 'lineStroke', 'arrowStroke', 'textItem', 'whiteboardImage', 'effectRegion'],
  },
  penStroke: { selects: false, clears: [] },
  highlighterStroke: { selects: false, clears: [] },
  effectRegion: { selects: false, clears: [] },
};
