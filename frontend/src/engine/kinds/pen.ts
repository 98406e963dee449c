import { cutPenStroke } from '../geometry/cut';
import { piecesOf } from './erasing';
import { penBounds } from '../geometry/bounds';
import { hitPenStroke } from '../hit/itemHits';
import { isPenStroke, type PenStroke } from '../model';
import { paintPenStroke } from '../render/pen';
import { movePoints, pointsBox, turnedBox } from './boxes';
import type { KindModule } from './module';

export const penKind: KindModule<PenStroke, 'PenStroke', true> = {
  tag: 'pen',
  list: 'penStrokes',
  selection: 'selectedPenStrokeId',
  storeName: 'PenStroke',
  onAdd: { selects: false },
  replaceable: true,
  hitKind: 'pen',
  owns: isPenStroke,
  bounds: penBounds,
  indexBox: (stroke) => turnedBox(penBounds(stroke), stroke.rotation, pointsBox(stroke.points)),
  hit: (x, y, stroke, q) => hitPenStroke(x, y, stroke, q.tolerance),
  paint: (state, stroke) => paintPenStroke(state, stroke),
  moveBy: movePoints,
  eraser: { full: true, partial: (stroke, c, r) => piecesOf(cutPenStroke(stroke, c, r)) },
  drag: { inOwnList: true, movesConnectors: false },
};
