// One open request of a dialog hook. A new request settles the one it replaces as cancelled, so a
// caller waiting on the old one (an import asking for a password) never hangs.
export interface RequestSlot<R> {
  open(): Promise<R | null>;
  settle(result: R | null): void;
  readonly pending: boolean;
}

export function createRequestSlot<R>(): RequestSlot<R> {
  let resolver: ((result: R | null) => void) | null = null;
  return {
    open() {
      const replaced = resolver;
      resolver = null;
      replaced?.(null);
      return new Promise<R | null>((resolve) => {
        resolver = resolve;
      });
    },
    settle(result) {
      const current = resolver;
      resolver = null;
      current?.(result);
    },
    get pending() {
      return resolver !== null;
    },
  };
}
