// Decoded frames around the one the annotator stands on, read ahead by a second, hidden element
// of the same recording. A seek costs the element a decode from the last key frame (a few hundred
// milliseconds), so a frame step shown only once its seek lands is slow; with the neighbours
// already decoded, a step shows at once and the seek only confirms it.

/** What the reader needs of a video element; a real one in the app. */
export interface SeekableVideo extends EventTarget {
  currentTime: number;
  readonly readyState: number;
  readonly seeking: boolean;
  readonly videoWidth: number;
  readonly videoHeight: number;
  removeAttribute(name: string): void;
  load(): void;
}

interface FrameReaderOptions {
  fps: number;
  /** The element that reads ahead; its own, never the one the person plays. */
  video: SeekableVideo;
  /** Copies the element's current frame; the copy must outlive the element's next seek. */
  snapshot(video: SeekableVideo): Promise<CanvasImageSource>;
  /** Decoded bytes the cache may hold; frames beyond it are read nearest first. */
  budgetBytes?: number;
  /** Frames read ahead on each side, at most (the budget may allow fewer). */
  reach?: number;
  /**
   * How long the steps must pause before reading starts: a read's seek and copy take the page's
   * time, which the step just shown needs for its paint.
   */
  quietMs?: number;
}

export interface FrameReader {
  /** Frame `n` when it has been decoded. */
  get(n: number): CanvasImageSource | null;
  /** The decoded frame nearest to `n` (ties go to the earlier one), or null when none is. */
  nearest(n: number): { index: number; image: CanvasImageSource } | null;
  /** Keeps a frame decoded elsewhere (the person's element, landed on `n`). */
  put(n: number, image: CanvasImageSource): void;
  /** The annotator stands on `n` now: read its neighbours, nearest first, dropping far ones. */
  around(n: number): void;
  /** The number of frames in the recording, once known; reading stops at its last frame. */
  setFrameCount(count: number): void;
  dispose(): void;
}

const DEFAULT_BUDGET = 160 * 1024 * 1024;
const DEFAULT_REACH = 4;
/** Where inside frame `n` the reader seeks: clear of the rounding at the frame's edges. */
const INSIDE_FRAME = 0.5;
const DEFAULT_QUIET_MS = 120;

/** The frame shown at time `t`: a time within rounding of a frame's start is that frame. */
export function frameIndexAt(t: number, fps: number): number {
  return Math.max(0, Math.floor(t * fps + 1e-3));
}

export function createFrameReader(options: FrameReaderOptions): FrameReader {
  const { fps, video, snapshot } = options;
  const budget = options.budgetBytes ?? DEFAULT_BUDGET;
  const frames = new Map<number, CanvasImageSource>();
  let centre = 0;
  let count = Infinity;
  let reading = false;
  let disposed = false;
  let quiet: ReturnType<typeof setTimeout> | null = null;

  const reach = () => {
    const bytes = Math.max(1, video.videoWidth * video.videoHeight * 4);
    // The centre frame and both sides must fit.
    const fits = Math.floor((budget / bytes - 1) / 2);
    return Math.max(1, Math.min(options.reach ?? DEFAULT_REACH, fits));
  };

  const keep = (n: number) => Math.abs(n - centre) <= reach();

  const drop = () => {
    for (const n of [...frames.keys()]) if (!keep(n)) frames.delete(n);
  };

  /** The next frame to read: the nearest missing one, after first, within reach. */
  const wanted = (): number | null => {
    for (let d = 1; d <= reach(); d++) {
      for (const n of [centre + d, centre - d]) if (n >= 0 && n < count && !frames.has(n)) return n;
    }
    return null;
  };

  const settle = () =>
    new Promise<void>((resolve) => {
      if (!video.seeking && video.readyState >= 2) {
        resolve();
        return;
      }
      const done = () => {
        video.removeEventListener('seeked', done);
        video.removeEventListener('loadeddata', done);
        video.removeEventListener('error', done);
        resolve();
      };
      video.addEventListener('seeked', done);
      video.addEventListener('loadeddata', done);
      video.addEventListener('error', done);
    });

  async function read() {
    if (reading) return;
    reading = true;
    try {
      await settle();
      for (let n = wanted(); n !== null && !disposed; n = wanted()) {
        video.currentTime = (n + INSIDE_FRAME) / fps;
        await settle();
        if (disposed || video.readyState < 2) return;
        const image = await snapshot(video);
        // The person may have moved on while this one decoded: keep it only if still near.
        if (!disposed && keep(n)) frames.set(n, image);
      }
    } catch (error) {
      console.error('Reading frames ahead failed:', error instanceof Error ? error.message : error);
    } finally {
      reading = false;
    }
  }

  return {
    get: (n) => frames.get(n) ?? null,
    nearest(n) {
      let best: { index: number; image: CanvasImageSource } | null = null;
      for (const [index, image] of frames) {
        const d = Math.abs(index - n);
        if (!best || d < Math.abs(best.index - n) || (d === Math.abs(best.index - n) && index < best.index))
          best = { index, image };
      }
      return best;
    },
    put(n, image) {
      if (keep(n)) frames.set(n, image);
    },
    around(n) {
      centre = n;
      drop();
      if (quiet !== null) clearTimeout(quiet);
      quiet = setTimeout(() => {
        quiet = null;
        void read();
      }, options.quietMs ?? DEFAULT_QUIET_MS);
    },
    setFrameCount(c) {
      count = c;
    },
    dispose() {
      disposed = true;
      if (quiet !== null) clearTimeout(quiet);
      frames.clear();
      video.removeAttribute('src');
      video.load();
    },
  };
}
