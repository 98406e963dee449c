import { describe, expect, it, vi } from 'vitest';
import { createFrameReader, frameIndexAt, type SeekableVideo } from './frameReader';

/** An element whose seeks land a moment later; its "frame" is the one its time falls in. */
class FakeVideo extends EventTarget implements SeekableVideo {
  readyState = 4;
  seeking = false;
  seeks: number[] = [];
  private time = 0;
  constructor(
    public videoWidth = 1920,
    public videoHeight = 1080,
  ) {
    super();
  }
  get currentTime() {
    return this.time;
  }
  set currentTime(t: number) {
    this.time = t;
    this.seeks.push(t);
    this.seeking = true;
    setTimeout(() => {
      this.seeking = false;
      this.dispatchEvent(new Event('seeked'));
    }, 1);
  }
  removeAttribute() {}
  load() {}
}

const FPS = 30;
/** The copy names the frame the element stood on when it was taken. */
const snapshot = (video: SeekableVideo) =>
  Promise.resolve({ frame: Math.floor(video.currentTime * FPS) } as unknown as CanvasImageSource);
const frameOf = (image: CanvasImageSource | null | undefined) => (image as unknown as { frame: number } | null)?.frame;

describe('frames read ahead', () => {
  it('reads the neighbours nearest first, each the exact frame, within reach and the recording', async () => {
    const video = new FakeVideo();
    const reader = createFrameReader({ fps: FPS, video, snapshot, reach: 3, quietMs: 0 });
    reader.setFrameCount(12);
    reader.around(10);
    await vi.waitFor(() => expect(reader.get(7)).not.toBeNull());
    // Frame 11 is the last: 12 and 13 do not exist.
    expect(video.seeks.map((t) => frameIndexAt(t, FPS))).toEqual([11, 9, 8, 7]);
    for (const n of [7, 8, 9, 11]) expect(frameOf(reader.get(n))).toBe(n);
    expect(reader.get(10)).toBeNull();
    expect(reader.get(12)).toBeNull();
    reader.dispose();
  });

  it('drops frames that fall out of reach when the annotator moves, and gives the nearest meanwhile', async () => {
    const video = new FakeVideo();
    const reader = createFrameReader({ fps: FPS, video, snapshot, reach: 2, quietMs: 0 });
    reader.around(5);
    await vi.waitFor(() => expect(reader.get(3)).not.toBeNull());
    expect([3, 4, 6, 7].map((n) => frameOf(reader.get(n)))).toEqual([3, 4, 6, 7]);
    // Two ahead: 3 and 4 are out of reach; 8 is not read yet, so 7 stands for it (ties: the earlier).
    reader.around(8);
    expect(reader.get(3)).toBeNull();
    expect(reader.get(4)).toBeNull();
    expect(frameOf(reader.nearest(8)?.image)).toBe(7);
    expect(reader.nearest(8)?.index).toBe(7);
    reader.put(8, { frame: 8 } as unknown as CanvasImageSource);
    expect(frameOf(reader.nearest(8)?.image)).toBe(8);
    await vi.waitFor(() => expect(reader.get(10)).not.toBeNull());
    expect(frameOf(reader.get(9))).toBe(9);
    reader.dispose();
  });

  it('reads fewer frames of a large picture: the budget holds the current frame and both sides', async () => {
    const video = new FakeVideo(3840, 2160);
    const frame = 3840 * 2160 * 4;
    const reader = createFrameReader({ fps: FPS, video, snapshot, budgetBytes: 3.5 * frame, quietMs: 0 });
    reader.around(20);
    await vi.waitFor(() => expect(reader.get(19)).not.toBeNull());
    await new Promise((r) => setTimeout(r, 20));
    expect(video.seeks.map((t) => frameIndexAt(t, FPS))).toEqual([21, 19]);
    reader.dispose();
  });

  it('waits for the steps to pause before it seeks', async () => {
    vi.useFakeTimers();
    try {
      const video = new FakeVideo();
      const reader = createFrameReader({ fps: FPS, video, snapshot, reach: 1, quietMs: 100 });
      reader.around(1);
      vi.advanceTimersByTime(60);
      reader.around(2);
      vi.advanceTimersByTime(60);
      expect(video.seeks).toEqual([]);
      await vi.advanceTimersByTimeAsync(50);
      expect(video.seeks.map((t) => frameIndexAt(t, FPS))[0]).toBe(3);
      reader.dispose();
    } finally {
      vi.useRealTimers();
    }
  });
});

describe('the frame at a time', () => {
  it.each([
    [0, 0],
    [16 / 30, 16],
    // The element's clock rounds a frame's start just below it.
    [16 / 30 - 1e-7, 16],
    [16.5 / 30, 16],
    [-0.01, 0],
  ])('%f s is frame %i', (t, n) => expect(frameIndexAt(t, FPS)).toBe(n));
});
