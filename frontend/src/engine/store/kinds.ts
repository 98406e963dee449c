// The item kinds as the store's operations see them: lists, selections and what an add selects
// all come from the kind table.
import { ALL_KINDS, ITEM_KINDS, type ItemKind, type ItemOf, type StoreNameOf } from '../kinds/table';

export { ALL_KINDS, ITEM_KINDS, type ItemKind, type ItemOf, type StoreNameOf };

/** The kinds whose items the eraser can put pieces in place of. */
export const REPLACEABLE_KINDS = ALL_KINDS.filter((kind) => ITEM_KINDS[kind].replaceable);
