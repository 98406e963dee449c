import { deleteIf } from './erasing';
import { boxBounds } from '../geometry/bounds';
import { hitTestShape } from '../hit/itemHits';
import { isShapeItem, type ShapeItem } from '../model';
import { paintShape } from '../render/shape';
import { moveBox, turnedBox } from './boxes';
import type { KindModule } from './module';

/** Shapes, callouts among them; also any unknown tag of a loaded file. */
export const shapeKind: KindModule<ShapeItem, 'Shape', false> = {
  tag: null,
  list: 'shapes',
  selection: 'selectedShapeId',
  storeName: 'Shape',
  onAdd: { selects: true },
  replaceable: false,
  hitKind: 'shape',
  owns: isShapeItem,
  bounds: boxBounds,
  indexBox: (shape) => turnedBox(boxBounds(shape), shape.rotation),
  hit: (x, y, shape, q) => hitTestShape(x, y, shape, q.surface),
  paint: (state, shape, o) => paintShape(state, shape, o.editingTextId),
  moveBy: moveBox,
  eraser: { full: true, partial: (shape, c, _r, surface) => deleteIf(hitTestShape(c.x, c.y, shape, surface)) },
  drag: { inOwnList: true, movesConnectors: true },
};
