import { boxContains } from '../geometry/rect';
import { deleteIf } from './erasing';
import { getTextItemBounds } from '../geometry/textLayout';
import { hitTextItem } from '../hit/itemHits';
import { isTextItem, type TextItem } from '../model';
import { paintTextItem } from '../render/text';
import { moveBox, turnedBox } from './boxes';
import type { KindModule } from './module';

export const textKind: KindModule<TextItem, 'TextItem', false> = {
  tag: 'text',
  list: 'textItems',
  selection: 'selectedTextItemId',
  storeName: 'TextItem',
  onAdd: { selects: true },
  replaceable: false,
  hitKind: 'text',
  owns: isTextItem,
  bounds: getTextItemBounds,
  indexBox: (item) => turnedBox(getTextItemBounds(item), item.rotation),
  hit: (x, y, item) => hitTextItem(x, y, item),
  paint: (state, item, o) => {
    if (item.id !== o.editingTextId) paintTextItem(state, item);
  },
  moveBy: moveBox,
  eraser: { full: true, partial: (item, c) => deleteIf(boxContains(getTextItemBounds(item), c.x, c.y)) },
  drag: { inOwnList: false, movesConnectors: false },
};
