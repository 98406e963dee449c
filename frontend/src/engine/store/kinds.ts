// The item kinds as the store's operations see them: lists, selections and what an add selects
// all come from the kind table.
export {
  ALL_KINDS,
  clearedOnAdd,
  ITEM_KINDS,
  LIST_KEYS,
  SELECTION_KEYS,
  WHITEBOARD_LIST_KEYS,
  type ItemKind,
  type ItemOf,
  type StoreNameOf,
} from '../kinds/table';
