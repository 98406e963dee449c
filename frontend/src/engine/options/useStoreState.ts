import { useSyncExternalStore } from 'react';
import { useItemStore } from '../store/ShapeContext';
import type { StoreKind } from '../store/state';

/** The store of `kind` and its current state, re-rendering on every change. */
export function useStoreState(kind: StoreKind) {
  const store = useItemStore(kind);
  const state = useSyncExternalStore(store.subscribe, store.getState, store.getState);
  return { store, state };
}
