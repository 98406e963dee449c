import { arrowTouchesCircle, eraseArrowPartially } from '../geometry/cut';
import { MISS } from './erasing';
import { arrowBounds } from '../geometry/bounds';
import { hitArrow } from '../hit/itemHits';
import { isArrowStroke, type ArrowStroke } from '../model';
import { paintArrow } from '../render/arrow';
import { moveEnds } from './boxes';
import type { KindModule } from './module';

export const arrowKind: KindModule<ArrowStroke, 'ArrowStroke', true> = {
  tag: 'arrow',
  list: 'arrowStrokes',
  selection: 'selectedArrowStrokeId',
  storeName: 'ArrowStroke',
  onAdd: { selects: true },
  replaceable: true,
  hitKind: 'arrow',
  owns: isArrowStroke,
  bounds: arrowBounds,
  indexBox: arrowBounds,
  hit: (x, y, arrow, q) => hitArrow(x, y, arrow, q.tolerance),
  paint: (state, arrow) => paintArrow(state, arrow),
  moveBy: moveEnds,
  eraser: {
    full: true,
    partial: (arrow, c, r) =>
      arrowTouchesCircle(arrow, c, r) ? { kind: 'splitArrow', ...eraseArrowPartially(arrow, c, r) } : MISS,
  },
  drag: { inOwnList: false, movesConnectors: false },
};
