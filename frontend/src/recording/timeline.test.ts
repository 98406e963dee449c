import { describe, expect, it, vi } from 'vitest';
import { createPlaybackCore, type FrameClock, type PlayableVideo } from './playback';
import { barGeometry, selectedTimedItem, timeAtPosition, timelineKeyAction } from './timelineModel';
import { formatTimingDuration, isTimingVisibleAt, makeTiming } from './timing';
import {
  decodeGifFrames,
  formatVideoTime,
  gifTimeToFrameIndex,
  isGifPath,
  stillGifFrames,
  type FrameDecoder,
} from './video-frame';

describe('timings and texts', () => {
  it.each([
    [-2, 0, { start: 0, duration: 0.1 }],
    [4.2, undefined, { start: 4.2, duration: 3 }],
    [Number.NaN, Number.NaN, { start: 0, duration: 0.1 }],
  ])('makeTiming(%s, %s)', (start, duration, expected) => {
    expect(makeTiming(start, duration)).toEqual(expected);
  });

  it('shows an item from its start up to, not at, its end', () => {
    const timing = makeTiming(4.2);
    expect([4.1, 4.2, 7.19, 7.2].map((t) => isTimingVisibleAt(timing, t))).toEqual([false, true, true, false]);
    expect(isTimingVisibleAt(undefined, 1)).toBe(false);
  });

  it.each([
    [0.25, '0.3s'],
    [0.5, '0.5s'],
    [3, '3s'],
    [10, '10s'],
    [1.5, '1.5s'],
    [2.5, '2.5s'],
  ])('formatTimingDuration(%s) is %s', (s, text) => expect(formatTimingDuration(s)).toBe(text));

  it.each([
    [75.9, '1:15'],
    [0, '0:00'],
    [9.99, '0:09'],
    [600, '10:00'],
  ])('formatVideoTime(%s) is %s', (s, text) => expect(formatVideoTime(s)).toBe(text));

  it.each([
    [0.2, 1],
    [0.25, 2],
    [-1, 0],
    [5, 2],
  ])('gifTimeToFrameIndex at %s is %s', (t, index) => expect(gifTimeToFrameIndex([0, 0.1, 0.25], t)).toBe(index));

  it('knows a GIF by its ending in any case, and an empty frame list maps to 0', () => {
    expect([isGifPath('/t/a.GIF'), isGifPath('/t/a.gif.mp4')]).toEqual([true, false]);
    expect(gifTimeToFrameIndex([], 3)).toBe(0);
  });
});

describe('GIF frames', () => {
  const decoder = (durationsUs: (number | null)[], track = true): FrameDecoder => ({
    tracks: { ready: Promise.resolve(), selectedTrack: track ? { frameCount: durationsUs.length } : null },
    decode: async ({ frameIndex }) => ({
      image: { displayWidth: 40, displayHeight: 30, duration: durationsUs[frameIndex] ?? null, close: () => {} },
    }),
    close: () => {},
  });

  it('starts each frame where the previous one ends: 12 × 80 ms last 0.96 s', async () => {
    const frames = await decodeGifFrames(decoder(Array(12).fill(80_000)), (_f, w, h) => `png:${w}x${h}`);
    expect(frames!.frameStarts.map((s) => +s.toFixed(6))).toEqual([
      0, 0.08, 0.16, 0.24, 0.32, 0.4, 0.48, 0.56, 0.64, 0.72, 0.8, 0.88,
    ]);
    expect(frames!.duration).toBeCloseTo(0.96, 9);
    expect(frames!.dataUrls[0]).toBe('png:40x30');
  });

  it('gives a frame without a duration 100 ms, and nothing without a track', async () => {
    expect((await decodeGifFrames(decoder([null, null]), () => ''))!.frameStarts).toEqual([0, 0.1]);
    expect(await decodeGifFrames(decoder([1], false), () => '')).toBeNull();
  });

  it('lets a still stand for the recorded length, else 3 s', () => {
    expect(stillGifFrames('u', 1, 1, 4500).duration).toBe(4.5);
    expect(stillGifFrames('u', 1, 1).duration).toBe(3);
  });
});

class FakeVideo extends EventTarget implements PlayableVideo {
  private time = 0;
  /** `report` is how the element gives back the time it was set to. */
  constructor(private readonly report: (t: number) => number = (t) => t) {
    super();
  }
  get currentTime() {
    return this.report(this.time);
  }
  set currentTime(t: number) {
    this.time = t;
  }
  duration = 10;
  paused = true;
  ended = false;
  muted = false;
  playRefused = false;
  async play() {
    if (this.playRefused) throw new Error('not allowed');
    this.paused = false;
    this.dispatchEvent(new Event('play'));
  }
  pause() {
    this.paused = true;
    this.dispatchEvent(new Event('pause'));
  }
}

function manualClock() {
  const pending = new Map<number, (now: number) => void>();
  let next = 1;
  const clock: FrameClock = {
    request: (cb) => (pending.set(next, cb), next++),
    cancel: (h) => void pending.delete(h),
  };
  const frame = (now: number) => {
    const callbacks = [...pending.values()];
    pending.clear();
    callbacks.forEach((cb) => cb(now));
  };
  return { clock, frame, pending };
}

const gif = (starts: number[], duration: number) => ({
  dataUrls: starts.map(() => ''),
  frameStarts: starts,
  width: 1,
  height: 1,
  duration,
});

describe('video playback', () => {
  const setup = (report?: (t: number) => number) => {
    const core = createPlaybackCore({ mediaKind: 'video', fps: 30 });
    const video = new FakeVideo(report);
    core.attachVideo(video);
    video.dispatchEvent(new Event('loadedmetadata'));
    return { core, video };
  };

  it('steps whole frames from the element’s time, pausing it, clamped at 0', async () => {
    const { core, video } = setup();
    await video.play();
    video.currentTime = 0.5;
    core.stepFrame(1);
    expect(video.paused).toBe(true);
    expect(core.get().currentTime).toBeCloseTo(0.5333333, 6);
    video.currentTime = 0.01;
    core.stepFrame(-1);
    expect([video.currentTime, core.get().currentTime]).toEqual([0, 0]);
  });

  it.each([
    ['as it was given', (t: number) => t],
    // WebKit's, once its seek has landed.
    ['rounded to nanoseconds', (t: number) => Math.round(t * 1e9) / 1e9],
  ])('steps land on frame starts with the element reporting its time %s', (_, report) => {
    const { core, video } = setup(report);
    const step = (n: number, times: number) => {
      for (let i = 0; i < times; i++) {
        core.stepFrame(n);
        video.dispatchEvent(new Event('timeupdate'));
      }
    };
    // Thirty steps are one second: its label and its frame, not the one before.
    step(1, 30);
    expect([core.get().currentTime, video.currentTime, formatVideoTime(core.get().currentTime)]).toEqual([
      1,
      1,
      '0:01',
    ]);
    step(1, 30);
    step(-1, 15);
    expect(core.get().currentTime).toBe(1.5);
    // An item drawn two frames in shows on the export's frame at 2 ÷ 30 s (3 s at 30 fps: 2/90 × 3).
    core.seek(0);
    step(1, 2);
    core.registerTiming('drawn');
    expect(isTimingVisibleAt(core.getTiming('drawn'), (2 / 90) * 3)).toBe(true);
    // A time between frames keeps its offset.
    video.currentTime = 1.013;
    core.stepFrame(1);
    expect(core.get().currentTime).toBeCloseTo(1.013 + 1 / 30, 9);
  });

  it('clamps seeks and skips to the length and follows the element’s events', async () => {
    const { core, video } = setup();
    core.seek(42);
    expect(video.currentTime).toBe(10);
    core.skipSeconds(-50);
    expect(core.get().currentTime).toBe(0);
    await video.play();
    expect(core.get().isPlaying).toBe(true);
    core.toggleMute();
    expect(video.muted).toBe(true);
  });

  it('logs a refused play and stays paused', async () => {
    const { core, video } = setup();
    video.playRefused = true;
    const error = vi.spyOn(console, 'error').mockImplementation(() => {});
    core.togglePlay();
    await vi.waitFor(() => expect(error).toHaveBeenCalledWith('Video play failed:', expect.any(Error)));
    expect(core.get().isPlaying).toBe(false);
    error.mockRestore();
  });
});

describe('GIF playback', () => {
  it('advances by real time, stops at its end, and plays again from 0', () => {
    const { clock, frame } = manualClock();
    const core = createPlaybackCore({ mediaKind: 'gif', fps: 30, clock });
    core.setGifFrames(gif([0, 0.5], 1));
    core.togglePlay();
    frame(1000);
    frame(1400);
    expect(core.get().currentTime).toBeCloseTo(0.4, 9);
    frame(2000);
    expect(core.get()).toMatchObject({ currentTime: 1, isPlaying: false });
    core.togglePlay();
    expect(core.get()).toMatchObject({ currentTime: 0, isPlaying: true });
  });

  it('steps between frame starts, and a single still ignores steps', () => {
    const core = createPlaybackCore({ mediaKind: 'gif', fps: 30, clock: manualClock().clock });
    core.setGifFrames(gif([0, 0.1, 0.25], 0.4));
    core.seek(0.2);
    core.stepFrame(1);
    expect(core.get().currentTime).toBe(0.25);
    core.stepFrame(5);
    expect(core.get().currentTime).toBe(0.25);
    core.setGifFrames(gif([0], 3));
    core.seek(1);
    core.stepFrame(1);
    expect(core.get().currentTime).toBe(1);
  });
});

describe('timings of items', () => {
  it('registers once at the current time with the default length, keeps bounds on update, forgets on remove', () => {
    const core = createPlaybackCore({ mediaKind: 'gif', fps: 30, clock: manualClock().clock });
    core.setGifFrames(gif([0], 20));
    core.seek(4.2);
    core.registerTiming('a');
    core.seek(9);
    core.registerTiming('a');
    core.registerTiming('b', 1, 5);
    expect(core.getTiming('a')).toEqual({ start: 4.2, duration: 3 });
    expect(core.isVisibleAtCurrentTime('a')).toBe(false);
    expect(core.isVisibleAtCurrentTime('nobody')).toBe(false);
    core.updateTiming('a', { duration: 0 });
    core.updateTiming('ghost', { start: 1 });
    expect(core.getTiming('a')).toEqual({ start: 4.2, duration: 0.1 });
    expect(core.get().timings.has('ghost')).toBe(false);
    core.removeTiming('b');
    expect([...core.get().timings.keys()]).toEqual(['a']);
  });
});

describe('timeline decisions', () => {
  it.each([
    ['Space in a text field', { key: ' ', target: { tagName: 'INPUT' } }, null],
    ['Space in a text area', { key: ' ', target: { tagName: 'textarea' } }, null],
    ['Space elsewhere', { key: ' ', target: { tagName: 'DIV' } }, { kind: 'togglePlay' }],
    ['J', { key: 'J', target: null }, { kind: 'skip', seconds: -5 }],
    ['l', { key: 'l', target: null }, { kind: 'skip', seconds: 5 }],
    ['ArrowLeft', { key: 'ArrowLeft', target: null }, { kind: 'step', frames: -1 }],
    ['ArrowRight in a select', { key: 'ArrowRight', target: { tagName: 'SELECT' } }, null],
    ['another key', { key: 'k', target: null }, null],
  ])('%s', (_name, event, action) => {
    expect(timelineKeyAction(event as { key: string; target: EventTarget | null })).toEqual(action);
  });

  it('times the one multi-selected item first, else the first single selection in kind order', () => {
    expect(selectedTimedItem({ selectedIds: new Set(['m']), selectedShapeId: 's' })).toBe('m');
    expect(
      selectedTimedItem({ selectedIds: new Set(['m', 'n']), selectedTextItemId: 't', selectedPenStrokeId: 'p' }),
    ).toBe('p');
    expect(selectedTimedItem({ selectedIds: new Set() })).toBeNull();
  });

  it('places bars and the pointer on the track; a length of 0 puts everything at 0', () => {
    expect(barGeometry({ start: 2, duration: 0.01 }, 10)).toEqual({ left: 20, width: 0.5 });
    expect(barGeometry({ start: 2, duration: 5 }, 10)).toEqual({ left: 20, width: 50 });
  });

  it.each([
    ['the whole clip', { start: 0, duration: 10 }, { left: 0, width: 100 }],
    ['a whole-clip item of a clip reported a little longer', { start: 0, duration: 10.4 }, { left: 0, width: 100 }],
    ['an item running past the end', { start: 8, duration: 5 }, { left: 80, width: 20 }],
    ['an item starting at the very end', { start: 10, duration: 1 }, { left: 99.5, width: 0.5 }],
  ])('keeps the bar of %s inside the track', (_name, timing, geometry) => {
    const g = barGeometry(timing, 10);
    expect(g.left).toBeCloseTo(geometry.left, 9);
    expect(g.width).toBeCloseTo(geometry.width, 9);
    expect(g.left + g.width).toBeLessThanOrEqual(100 + 1e-9);
  });

  it('places the pointer on the track; a length of 0 puts everything at 0', () => {
    expect(timeAtPosition(150, { left: 100, width: 200 }, 10)).toBe(2.5);
    expect(timeAtPosition(900, { left: 100, width: 200 }, 10)).toBe(10);
    expect(timeAtPosition(150, { left: 100, width: 200 }, 0)).toBe(0);
  });
});
