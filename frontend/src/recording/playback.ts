// The annotator's playback and timing state, outside React so that its rules can be driven
// directly: a video plays through the host's element, a GIF through a clock of animation frames.
import { DEFAULT_TIMING_DURATION, isTimingVisibleAt, makeTiming, type ItemTiming } from './timing';
import { gifTimeToFrameIndex, type GifFrames } from './video-frame';

export type MediaKind = 'video' | 'gif';

/** What playback uses of a video element. */
export interface PlayableVideo extends EventTarget {
  currentTime: number;
  readonly duration: number;
  readonly paused: boolean;
  readonly ended: boolean;
  muted: boolean;
  play(): Promise<void>;
  pause(): void;
}

export interface FrameClock {
  request(callback: (now: number) => void): number;
  cancel(handle: number): void;
}

interface PlaybackState {
  duration: number;
  currentTime: number;
  isPlaying: boolean;
  isMuted: boolean;
  gifFrames: GifFrames | null;
  defaultAnnotationDuration: number;
  timings: ReadonlyMap<string, ItemTiming>;
}

export interface TimingEntry {
  id: string;
  timing: ItemTiming;
}

const INITIAL: PlaybackState = {
  duration: 0,
  currentTime: 0,
  isPlaying: false,
  isMuted: false,
  gifFrames: null,
  defaultAnnotationDuration: DEFAULT_TIMING_DURATION,
  timings: new Map(),
};

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

/**
 * A stepped time this close to a frame's start (in frames) is that start. Adding 1 ÷ fps again
 * and again, or to a time the element has rounded to its clock's nanoseconds, drifts off
 * the frames: thirty steps from 0 came to 0.99999999 s, which shows as 0:00 with the frame
 * before, and an item drawn there took that time as its start.
 */
const FRAME_SNAP = 1e-3;

/** `base` moved by `n` frames, on the frame's start when it lands within rounding error of one. */
function stepTime(base: number, n: number, fps: number): number {
  const frames = base * fps + n;
  const whole = Math.round(frames);
  return (Math.abs(frames - whole) < FRAME_SNAP ? whole : frames) / fps;
}

/** The element reports a time it was given rounded to its clock; closer than this it is that time. */
const ELEMENT_CLOCK_SECONDS = 1e-6;

export function sortedTimings(timings: ReadonlyMap<string, ItemTiming>): TimingEntry[] {
  return [...timings].map(([id, timing]) => ({ id, timing })).sort((a, b) => a.timing.start - b.timing.start);
}

export interface PlaybackCore {
  get(): PlaybackState;
  subscribe(listener: () => void): () => void;
  /** The host's element; events from it drive the state. Returns the detach. */
  attachVideo(video: PlayableVideo): () => void;
  seek(t: number): void;
  stepFrame(n: number): void;
  skipSeconds(s: number): void;
  togglePlay(): void;
  toggleMute(): void;
  pause(): void;
  setDefaultAnnotationDuration(s: number): void;
  registerTiming(id: string, start?: number, duration?: number): void;
  updateTiming(id: string, patch: Partial<ItemTiming>): void;
  removeTiming(id: string): void;
  getTiming(id: string): ItemTiming | undefined;
  isVisibleAtCurrentTime(id: string): boolean;
  setGifFrames(frames: GifFrames | null): void;
  dispose(): void;
}

const animationFrameClock: FrameClock = {
  request: (callback) => requestAnimationFrame(callback),
  cancel: (handle) => cancelAnimationFrame(handle),
};

export function createPlaybackCore(options: { mediaKind: MediaKind; fps: number; clock?: FrameClock }): PlaybackCore {
  const { mediaKind, fps } = options;
  const clock = options.clock ?? animationFrameClock;
  let state = INITIAL;
  let video: PlayableVideo | null = null;
  let tick: number | null = null;
  let lastTick: number | null = null;
  const listeners = new Set<() => void>();

  const set = (patch: Partial<PlaybackState>) => {
    const before = state;
    state = { ...state, ...patch };
    if (patch.isMuted !== undefined && video) video.muted = state.isMuted;
    if (mediaKind === 'gif' && before.isPlaying !== state.isPlaying) runGifClock();
    listeners.forEach((listener) => listener());
  };

  const stopTick = () => {
    if (tick !== null) clock.cancel(tick);
    tick = null;
    lastTick = null;
  };

  const onFrame = (now: number) => {
    tick = null;
    if (!state.isPlaying || !state.gifFrames) return;
    const elapsed = lastTick === null ? 0 : Math.max(0, now - lastTick) / 1000;
    lastTick = now;
    const next = state.currentTime + elapsed;
    if (next >= state.duration) set({ currentTime: state.duration, isPlaying: false });
    else {
      set({ currentTime: next });
      tick = clock.request(onFrame);
    }
  };

  function runGifClock() {
    stopTick();
    if (state.isPlaying && state.gifFrames) tick = clock.request(onFrame);
  }

  const setTimings = (change: (map: Map<string, ItemTiming>) => boolean) => {
    const next = new Map(state.timings);
    if (change(next)) set({ timings: next });
  };

  function seek(t: number) {
    const time = clamp(t, 0, state.duration);
    if (mediaKind === 'video' && video) video.currentTime = time;
    set({ currentTime: time });
  }

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    attachVideo(element) {
      video = element;
      element.muted = state.isMuted;
      const onMetadata = () => {
        const d = element.duration;
        set({ duration: Number.isFinite(d) && d > 0 ? d : 0, currentTime: element.currentTime });
      };
      // The time given to the element, not its rounded report of it: a time just past a frame's
      // start, taken as an item's start, would leave that frame out of the export.
      const onTime = () => {
        const t = element.currentTime;
        if (Math.abs(t - state.currentTime) >= ELEMENT_CLOCK_SECONDS) set({ currentTime: t });
      };
      const onPlay = () => set({ isPlaying: true });
      const onPause = () => set({ isPlaying: false });
      const events: [string, () => void][] = [
        ['loadedmetadata', onMetadata],
        ['timeupdate', onTime],
        ['play', onPlay],
        ['pause', onPause],
      ];
      events.forEach(([name, handler]) => element.addEventListener(name, handler));
      return () => {
        events.forEach(([name, handler]) => element.removeEventListener(name, handler));
        if (video === element) video = null;
      };
    },
    seek,
    skipSeconds: (s) => seek(state.currentTime + s),
    stepFrame(n) {
      if (mediaKind === 'video') {
        if (video && !video.paused) video.pause();
        const base = video ? video.currentTime : state.currentTime;
        const time = clamp(stepTime(base, n, fps), 0, state.duration);
        if (video) video.currentTime = time;
        set({ currentTime: time });
        return;
      }
      const frames = state.gifFrames;
      if (!frames || frames.frameStarts.length < 2) return;
      const index = gifTimeToFrameIndex(frames.frameStarts, state.currentTime);
      const next = clamp(index + n, 0, frames.frameStarts.length - 1);
      set({ currentTime: frames.frameStarts[next], isPlaying: false });
    },
    togglePlay() {
      if (mediaKind === 'video') {
        if (!video) return;
        if (video.paused || video.ended) {
          video.play().catch((error: unknown) => console.error('Video play failed:', error));
        } else video.pause();
        return;
      }
      if (state.isPlaying) set({ isPlaying: false });
      else set({ isPlaying: true, currentTime: state.currentTime >= state.duration ? 0 : state.currentTime });
    },
    toggleMute() {
      set({ isMuted: !state.isMuted });
    },
    pause() {
      if (mediaKind === 'video') {
        if (video && !video.paused) video.pause();
      } else if (state.isPlaying) set({ isPlaying: false });
    },
    setDefaultAnnotationDuration(s) {
      set({ defaultAnnotationDuration: makeTiming(0, s).duration });
    },
    registerTiming(id, start, duration) {
      setTimings((map) => {
        if (map.has(id)) return false;
        map.set(id, makeTiming(start ?? state.currentTime, duration ?? state.defaultAnnotationDuration));
        return true;
      });
    },
    updateTiming(id, patch) {
      setTimings((map) => {
        const current = map.get(id);
        if (!current) return false;
        const merged = { ...current, ...patch };
        map.set(id, makeTiming(merged.start, merged.duration));
        return true;
      });
    },
    removeTiming(id) {
      setTimings((map) => map.delete(id));
    },
    getTiming: (id) => state.timings.get(id),
    isVisibleAtCurrentTime: (id) => isTimingVisibleAt(state.timings.get(id), state.currentTime),
    setGifFrames(frames) {
      set(frames ? { gifFrames: frames, duration: frames.duration } : { gifFrames: null });
      if (mediaKind === 'gif') runGifClock();
    },
    dispose() {
      stopTick();
    },
  };
}
