// The item kinds as the store's operations see them: lists, selections and what an add selects
// all come from the kind table.
export {
  ALL_KINDS,
  clearedOnAdd,
  EDITOR_ONLY_LISTS,
  ITEM_KINDS,
  LIST_KEYS,
  SELECTION_KEYS,
  type ItemKind,
  type ItemOf,
  type StoreNameOf,
} from '../kinds/table';
