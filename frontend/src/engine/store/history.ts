// Undo history as a pure value: a list of snapshots and the index of the current one.
import { holdsSameItems, restoreList, storeList, type ChunkedList } from './chunkedList';

/** A record of lists; the constraint of the history's type parameter. */
export type ListRecord<L> = { readonly [K in keyof L]: readonly unknown[] };

/** One stored list per key of the store's lists. Never altered once taken. */
export type Snapshot<L extends ListRecord<L>> = { readonly [K in keyof L]: ChunkedList<L[K][number]> };

export interface History<L extends ListRecord<L>> {
  readonly snapshots: readonly Snapshot<L>[];
  readonly index: number;
}

export interface RecordOptions {
  /** Snapshots kept; the oldest are dropped beyond it. */
  limit: number;
  /** Record nothing when every list holds the same records as the current snapshot. */
  skipUnchanged: boolean;
}

export function takeSnapshot<L extends ListRecord<L>>(
  lists: L,
  keys: readonly (keyof L)[],
  previous?: Snapshot<L>,
): Snapshot<L> {
  const snapshot = {} as { [K in keyof L]: ChunkedList<L[K][number]> };
  for (const key of keys) snapshot[key] = storeList(lists[key], previous?.[key]);
  return Object.freeze(snapshot);
}

export function startHistory<L extends ListRecord<L>>(lists: L, keys: readonly (keyof L)[]): History<L> {
  return { snapshots: [takeSnapshot(lists, keys)], index: 0 };
}

export function currentSnapshot<L extends ListRecord<L>>(history: History<L>): Snapshot<L> {
  return history.snapshots[history.index];
}

export function snapshotMatches<L extends ListRecord<L>>(
  snapshot: Snapshot<L>,
  lists: L,
  keys: readonly (keyof L)[],
): boolean {
  return keys.every((key) => holdsSameItems(snapshot[key], lists[key]));
}

/** The history after recording `lists` as a new step; the same history when nothing is recorded. */
export function recordStep<L extends ListRecord<L>>(
  history: History<L>,
  lists: L,
  keys: readonly (keyof L)[],
  options: RecordOptions,
): History<L> {
  const current = currentSnapshot(history);
  if (options.skipUnchanged && snapshotMatches(current, lists, keys)) return history;
  const kept = history.snapshots.slice(0, history.index + 1);
  kept.push(takeSnapshot(lists, keys, current));
  const snapshots = kept.length > options.limit ? kept.slice(kept.length - options.limit) : kept;
  return { snapshots, index: snapshots.length - 1 };
}

export const canUndo = <L extends ListRecord<L>>(history: History<L>): boolean => history.index > 0;
export const canRedo = <L extends ListRecord<L>>(history: History<L>): boolean =>
  history.index < history.snapshots.length - 1;

/** The lists of the snapshot at `index`; a list the snapshot lacks comes back empty. */
export function listsAt<L extends ListRecord<L>>(history: History<L>, index: number, keys: readonly (keyof L)[]): L {
  const snapshot = history.snapshots[index];
  const lists = {} as Record<keyof L, unknown[]>;
  for (const key of keys) lists[key] = restoreList(snapshot[key] as ChunkedList<unknown> | undefined);
  // Built by a loop over the keys asked for, which the compiler cannot follow.
  return lists as unknown as L;
}
