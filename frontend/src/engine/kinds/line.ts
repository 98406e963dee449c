import { cutLine } from '../geometry/cut';
import { piecesOf } from './erasing';
import { lineBounds } from '../geometry/bounds';
import { hitLine } from '../hit/itemHits';
import { isLineStroke, type LineStroke } from '../model';
import { paintLine } from '../render/line';
import { moveEnds } from './boxes';
import type { KindModule } from './module';

export const lineKind: KindModule<LineStroke, 'LineStroke', true> = {
  tag: 'line',
  list: 'lineStrokes',
  selection: 'selectedLineStrokeId',
  storeName: 'LineStroke',
  onAdd: { selects: true },
  replaceable: true,
  hitKind: 'line',
  owns: isLineStroke,
  bounds: lineBounds,
  indexBox: lineBounds,
  hit: (x, y, line, q) => hitLine(x, y, line, q.tolerance),
  paint: (state, line) => paintLine(state, line),
  moveBy: moveEnds,
  eraser: { full: true, partial: (line, c, r) => piecesOf(cutLine(line, c, r)) },
  drag: { inOwnList: false, movesConnectors: false },
};
