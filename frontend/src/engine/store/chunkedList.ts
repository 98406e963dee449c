// Storage of one list inside an undo snapshot. A list is kept as a sequence of immutable chunks,
// and a new snapshot reuses every chunk of the previous one that still occurs unchanged in the
// list, so that two hundred snapshots of a large store cost memory in proportion to what changed
// between them rather than to the size of the store. Items are never changed in place, so item
// identity is all that needs comparing.

/** Items per chunk when a run of new items is cut up. */
const CHUNK_SIZE = 64;

export interface ChunkedList<T> {
  readonly chunks: readonly (readonly T[])[];
  readonly length: number;
}

const EMPTY: ChunkedList<never> = Object.freeze({ chunks: Object.freeze([]), length: 0 });

/** Every live array that has been stored maps to its stored form, so an unchanged list costs nothing. */
const storedForm = new WeakMap<readonly unknown[], ChunkedList<unknown>>();

function chunkMatches<T>(chunk: readonly T[], items: readonly T[], at: number): boolean {
  if (chunk.length > items.length - at) return false;
  for (let k = 0; k < chunk.length; k++) if (chunk[k] !== items[at + k]) return false;
  return true;
}

/**
 * The stored form of `items`, sharing with `previous` every chunk found again in `items`. New
 * items are gathered into fresh chunks; a fresh run right after a short reused chunk is merged
 * into a copy of that chunk, so appending one item at a time does not leave a trail of tiny chunks.
 */
export function storeList<T>(items: readonly T[], previous?: ChunkedList<T>): ChunkedList<T> {
  const known = storedForm.get(items) as ChunkedList<T> | undefined;
  if (known) return known;
  if (items.length === 0) return EMPTY;

  const chunkByFirst = new Map<T, readonly T[]>();
  for (const chunk of previous?.chunks ?? []) if (!chunkByFirst.has(chunk[0])) chunkByFirst.set(chunk[0], chunk);

  const chunks: (readonly T[])[] = [];
  let fresh: T[] = [];
  const flush = () => {
    if (fresh.length === 0) return;
    const last = chunks[chunks.length - 1];
    if (last && last.length + fresh.length <= CHUNK_SIZE)
      chunks[chunks.length - 1] = Object.freeze([...last, ...fresh]);
    else chunks.push(Object.freeze(fresh));
    fresh = [];
  };

  let i = 0;
  while (i < items.length) {
    const chunk = chunkByFirst.get(items[i]);
    if (chunk && chunkMatches(chunk, items, i)) {
      flush();
      chunks.push(chunk);
      i += chunk.length;
      continue;
    }
    fresh.push(items[i]);
    if (fresh.length === CHUNK_SIZE) flush();
    i++;
  }
  flush();

  const stored: ChunkedList<T> = Object.freeze({ chunks: Object.freeze(chunks), length: items.length });
  storedForm.set(items, stored as ChunkedList<unknown>);
  return stored;
}

/** A fresh array of the stored items; it is itself remembered as that stored form. */
export function restoreList<T>(stored: ChunkedList<T> | undefined): T[] {
  if (!stored || stored.length === 0) return [];
  const items = stored.chunks.length === 1 ? [...stored.chunks[0]] : ([] as T[]).concat(...stored.chunks);
  storedForm.set(items, stored as ChunkedList<unknown>);
  return items;
}

/** Whether `items` holds the same item records in the same order as `stored`. */
export function holdsSameItems<T>(stored: ChunkedList<T>, items: readonly T[]): boolean {
  if (storedForm.get(items) === stored) return true;
  if (stored.length !== items.length) return false;
  let at = 0;
  for (const chunk of stored.chunks) {
    if (!chunkMatches(chunk, items, at)) return false;
    at += chunk.length;
  }
  return true;
}

/** Number of slots held by chunks not shared with `previous`; what a snapshot adds to memory. */
export function unsharedSlots<T>(stored: ChunkedList<T>, previous?: ChunkedList<T>): number {
  const shared = new Set(previous?.chunks ?? []);
  let slots = stored.chunks.length;
  for (const chunk of stored.chunks) if (!shared.has(chunk)) slots += chunk.length;
  return slots;
}
