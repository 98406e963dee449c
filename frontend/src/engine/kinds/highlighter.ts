import { cutHighlighterStroke } from '../geometry/cut';
import { piecesOf } from './erasing';
import { highlighterBounds } from '../geometry/bounds';
import { hitHighlighterStroke } from '../hit/itemHits';
import { isHighlighterStroke, type HighlighterStroke } from '../model';
import { paintHighlighterStroke } from '../render/highlighter';
import { movePoints } from './boxes';
import type { KindModule } from './module';

export const highlighterKind: KindModule<HighlighterStroke, 'HighlighterStroke', true> = {
  tag: 'highlighter',
  list: 'highlighterStrokes',
  selection: 'selectedHighlighterStrokeId',
  storeName: 'HighlighterStroke',
  onAdd: { selects: false },
  replaceable: true,
  hitKind: 'highlighter',
  owns: isHighlighterStroke,
  bounds: highlighterBounds,
  // Highlighter strokes never turn.
  indexBox: highlighterBounds,
  hit: (x, y, stroke, q) => hitHighlighterStroke(x, y, stroke, q.tolerance),
  paint: (state, stroke) => paintHighlighterStroke(state, stroke),
  moveBy: movePoints,
  eraser: { full: true, partial: (stroke, c, r) => piecesOf(cutHighlighterStroke(stroke, c, r)) },
  drag: { inOwnList: false, movesConnectors: false },
};
