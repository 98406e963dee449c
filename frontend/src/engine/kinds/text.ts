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
  erase: 'contains',
  drag: { inOwnList: false, movesConnectors: false },
};
