// The recording's frame the editor shows while the annotator stands still: handed over as a
// decoded picture the moment it is known, ahead of the PNG the editor keeps as its image.

interface ShownFrame {
  image: CanvasImageSource;
  width: number;
  height: number;
}

export interface FrameFeed {
  get(): ShownFrame | null;
  subscribe(listener: () => void): () => void;
  show(frame: ShownFrame | null): void;
}

export function createFrameFeed(): FrameFeed {
  let current: ShownFrame | null = null;
  const listeners = new Set<() => void>();
  return {
    get: () => current,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    show(frame) {
      if (frame === current) return;
      current = frame;
      listeners.forEach((listener) => listener());
    },
  };
}
