// React access to the item stores: one provider per store, read through `useShapes` (editor) or
// `useWhiteboardShapes` (whiteboard). The store itself is the pure core of `createItemStore`.
import { createContext, useContext, useEffect, useMemo, useState, useSyncExternalStore, type ReactNode } from 'react';
import { onWindowEvent } from '../../core/events';
import type { Drawable } from '../model';
import { createItemStore, type ItemStore } from './createItemStore';
import type { ItemStoreState, StoreKind } from './state';

const contexts: Record<StoreKind, React.Context<ItemStore | null>> = {
  editor: createContext<ItemStore | null>(null),
  whiteboard: createContext<ItemStore | null>(null),
};

export interface ShapeProviderProps {
  /** "editor" (default): the editor or annotation-overlay store; "whiteboard": the whiteboard store. */
  kind?: StoreKind;
  /** A store made elsewhere (tests, benchmarks); by default the provider makes its own. */
  store?: ItemStore;
  children?: ReactNode;
}

/**
 * A new capture starts with nothing drawn and nothing to undo: the store empties itself on the
 * window event the capture flow sends before it sets the new screenshot. (The annotation
 * overlay's window never receives it, so its drawing stays.)
 */
export function ShapeProvider({ kind = 'editor', store: given, children }: ShapeProviderProps) {
  const [own] = useState(() => given ?? createItemStore(kind));
  const store = given ?? own;
  useEffect(() => onWindowEvent('new-screenshot-captured', () => store.clearAllShapes()), [store]);
  const Context = contexts[store.kind];
  return <Context.Provider value={store}>{children}</Context.Provider>;
}

export type EditorShapes = ItemStore & ItemStoreState;
export type WhiteboardShapes = ItemStore & ItemStoreState & { allDrawables: Drawable[] };

const MISSING_PROVIDER = 'useShapes must be used within a ShapeProvider';

/** The store itself, for surfaces that subscribe on their own instead of re-rendering. */
export function useItemStore(kind: StoreKind): ItemStore {
  const store = useContext(contexts[kind]);
  if (!store) throw new Error(MISSING_PROVIDER);
  return store;
}

function useStoreValue(kind: StoreKind): ItemStore & ItemStoreState {
  const store = useItemStore(kind);
  const state = useSyncExternalStore(store.subscribe, store.getState, store.getState);
  return useMemo(() => ({ ...store, ...state }), [store, state]);
}

/** The editor store (also the annotation overlay's). */
export function useShapes(): EditorShapes {
  return useStoreValue('editor');
}

/** The whiteboard store, with its drawing order. */
export function useWhiteboardShapes(): WhiteboardShapes {
  const value = useStoreValue('whiteboard');
  return useMemo(() => ({ ...value, allDrawables: value.getAllDrawables() }), [value]);
}

/** The store of either kind with its state, for components that serve both surfaces. */
export function useShapesOf(kind: StoreKind): EditorShapes {
  return useStoreValue(kind);
}
