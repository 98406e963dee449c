// The item kinds as the store's operations see them: their list and their single selection.
import type { ItemListKey, SingleSelection, StoreLists } from './state';

export const ITEM_KINDS = {
  shape: { list: 'shapes', selection: 'selectedShapeId' },
  penStroke: { list: 'penStrokes', selection: 'selectedPenStrokeId' },
  highlighterStroke: { list: 'highlighterStrokes', selection: 'selectedHighlighterStrokeId' },
  lineStroke: { list: 'lineStrokes', selection: 'selectedLineStrokeId' },
  arrowStroke: { list: 'arrowStrokes', selection: 'selectedArrowStrokeId' },
  textItem: { list: 'textItems', selection: 'selectedTextItemId' },
  whiteboardImage: { list: 'whiteboardImages', selection: 'selectedWhiteboardImageId' },
  screenshotImage: { list: 'screenshotImages', selection: 'selectedScreenshotImageId' },
  effectRegion: { list: 'effectRegions', selection: 'selectedEffectRegionId' },
} as const satisfies Record<string, { list: ItemListKey; selection: keyof SingleSelection }>;

export type ItemKind = keyof typeof ITEM_KINDS;
export type ListOf<K extends ItemKind> = (typeof ITEM_KINDS)[K]['list'];
export type ItemOf<K extends ItemKind> = StoreLists[ListOf<K>][number];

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

export const ALL_KINDS = Object.keys(ITEM_KINDS) as ItemKind[];
