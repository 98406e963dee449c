// Records are shared between the lists, the undo snapshots and the identity-keyed caches, so an
// edit in place would corrupt all three without a sound. In development and tests every record
// that enters a store is frozen, and such an edit throws where it is made.

const isPlain = (value: unknown): value is object => {
  if (value === null || typeof value !== 'object') return false;
  const proto = Object.getPrototypeOf(value);
  return proto === Object.prototype || proto === Array.prototype || proto === null;
};

/** Freezes a record and the plain objects and arrays inside it; canvases and images are left alone. */
export function deepFreeze<T>(value: T): T {
  if (!isPlain(value) || Object.isFrozen(value)) return value;
  Object.freeze(value);
  for (const key of Object.keys(value)) deepFreeze((value as Record<string, unknown>)[key]);
  return value;
}

/** On in development builds and under test; production skips the walk. */
export const FREEZE_RECORDS: boolean = (() => {
  try {
    return Boolean(import.meta.env?.DEV);
  } catch {
    return false;
  }
})();
