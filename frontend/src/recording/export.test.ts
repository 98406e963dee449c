import { afterEach, describe, expect, it, vi } from 'vitest';
import {
  audioSliceFor,
  clampExportFps,
  exportFrameCount,
  pcmBase64,
  runAnnotatedEncode,
  packLayerTiles,
  runLayeredEncode,
  seekVideo,
  type AnnotationLayers,
  type EncoderStream,
  type FrameSource,
  type LayerEncoderStream,
} from './export';
import { createTimedFrameRenderer, createTimedLayers, exportAnnotatedRecording, visibleLists } from './exportActions';

describe('frame and sample arithmetic', () => {
  it.each([
    [10, 30, 300],
    [0.01, 30, 1],
    [10, 0, 10],
    [10, 90, 600],
  ])('%s s at %s fps gives %s frames', (duration, fps, frames) => expect(exportFrameCount(duration, fps)).toBe(frames));

  it('keeps the rate within 1..60', () => expect([0, 90, 24].map(clampExportFps)).toEqual([1, 60, 24]));

  it('cuts 48 kHz over 300 frames of 10 s contiguously, the last frame taking the rest', () => {
    const audio = { sampleRate: 48_000, frames: 480_123 };
    expect(audioSliceFor(0, 300, 10, audio)).toEqual([0, 1600]);
    let expected = 0;
    for (let i = 0; i < 300; i++) {
      const [first, end] = audioSliceFor(i, 300, 10, audio);
      expect(first).toBe(expected);
      expected = end;
    }
    expect(expected).toBe(480_123);
  });

  it('writes the same base64 in slices as in one piece, past the slice size', () => {
    const samples = Float32Array.from({ length: 20_000 }, (_, i) => Math.sin(i) * 0.9);
    const bytes = new Uint8Array(samples.buffer);
    expect(pcmBase64(samples)).toBe(Buffer.from(bytes).toString('base64'));
  });
});

class SeekVideo extends EventTarget {
  readyState = 4;
  private time = 0;
  answers: boolean[] = [];
  seeks = 0;
  get currentTime() {
    return this.time;
  }
  set currentTime(t: number) {
    this.seeks++;
    this.time = t;
    if (this.answers.shift() ?? true) queueMicrotask(() => this.dispatchEvent(new Event('seeked')));
  }
}

describe('seeking a frame', () => {
  afterEach(() => vi.useRealTimers());

  it('tries a timed-out seek once more and goes on when that one lands', async () => {
    vi.useFakeTimers();
    const video = new SeekVideo();
    video.answers = [false, true];
    const done = seekVideo(video, 1.5, 2000);
    await vi.advanceTimersByTimeAsync(2000);
    await expect(done).resolves.toBeUndefined();
  });

  it('fails after a second time-out instead of painting whatever frame shows', async () => {
    vi.useFakeTimers();
    const video = new SeekVideo();
    video.answers = [false, false];
    const done = seekVideo(video, 1.5, 2000);
    const outcome = expect(done).rejects.toThrow('could not be moved to 1.50 s');
    await vi.advanceTimersByTimeAsync(4000);
    await outcome;
  });

  it('does not wait when the element already shows the time', async () => {
    vi.useFakeTimers();
    const video = new SeekVideo();
    video.answers = [false];
    let settled = false;
    const done = seekVideo(video, 0, 60_000).then(() => (settled = true));
    // Settled with no time passing: no seek was set, so none can have timed out.
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toBe(true);
    expect(video.answers).toEqual([false]);
    await done;
  });
});

function fakeCanvas(drawn: string[]) {
  return (width: number, height: number) =>
    ({
      width,
      height,
      getContext: () => ({
        clearRect: () => {},
        drawImage: (img: { name?: string }) => drawn.push(img.name ?? 'frame'),
        getImageData: (_x: number, _y: number, w: number, h: number) => ({ data: new Uint8ClampedArray(w * h * 4) }),
      }),
    }) as unknown as HTMLCanvasElement;
}

function recorder(failOn?: string): { encoder: EncoderStream; calls: string[] } {
  const calls: string[] = [];
  const step = async (name: string) => {
    calls.push(name);
    if (name === failOn) throw new Error('Encoder thread is no longer running');
  };
  return {
    calls,
    encoder: {
      start: async ({ width, height }) => (
        calls.push(`start ${width}x${height}`),
        { width: width & ~15, height: height & ~15 }
      ),
      pushFrame: async (rgba, ts) => step(`frame ${rgba.length} ${ts}`),
      pushAudio: async (pcm, ts) => step(`audio ${atob(pcm).length} ${ts}`),
      finish: () => step('finish'),
      cancel: async () => {
        calls.push('cancel');
        throw new Error('cancel fails too');
      },
    },
  };
}

const source = (painted: number[], width = 32, height = 20, durationSec = 0.1): FrameSource => ({
  width,
  height,
  durationSec,
  paint: async (t) => void painted.push(t),
  dispose: () => {},
});

describe('streaming an export', () => {
  it('sends each frame at the encoder’s size with its time, then its sound, then finishes', async () => {
    const painted: number[] = [];
    const drawn: string[] = [];
    const { encoder, calls } = recorder();
    const audio = { sampleRate: 100, channels: 2, frames: 10, samples: new Float32Array(20) };
    const progress: string[] = [];
    await runAnnotatedEncode({
      source: source(painted),
      audio,
      outputPath: '/tmp/out.mp4',
      fps: 30,
      encoder,
      renderer: async (t) => (t > 0.05 ? 'overlay' : null), // the last frame only
      loadOverlay: async () => ({ name: 'overlay' }) as unknown as CanvasImageSource,
      onProgress: (d, n) => progress.push(`${d}/${n}`),
      makeCanvas: fakeCanvas(drawn),
    });
    expect(painted.map((t) => +t.toFixed(4))).toEqual([0, 0.0333, 0.0667]);
    expect(calls).toEqual([
      'start 32x20',
      'frame 2048 0',
      'audio 24 0',
      'frame 2048 33.333333333333336',
      'audio 24 33.333333333333336',
      'frame 2048 66.66666666666667',
      'audio 32 66.66666666666667',
      'finish',
    ]);
    expect(drawn).toEqual(['overlay']);
    expect(progress).toEqual(['1/3', '2/3', '3/3']);
  });

  it('cancels the encoder when a push fails and rethrows the back end’s message', async () => {
    const { encoder, calls } = recorder('frame 2048 33.333333333333336');
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const run = runAnnotatedEncode({
      source: source([]),
      audio: null,
      outputPath: '/tmp/out.mp4',
      fps: 30,
      encoder,
      makeCanvas: fakeCanvas([]),
    });
    await expect(run).rejects.toThrow('Encoder thread is no longer running');
    expect(calls.slice(-2)).toEqual(['frame 2048 33.333333333333336', 'cancel']);
  });

  it('cancels when a frame cannot be reached, and an overlay failure only loses that overlay', async () => {
    const { encoder, calls } = recorder();
    const warn = vi.spyOn(console, 'warn').mockImplementation(() => {});
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const failing: FrameSource = {
      ...source([]),
      paint: async (t) => {
        if (t > 0.05) throw new Error('The recording could not be moved');
      },
    };
    const run = runAnnotatedEncode({
      source: failing,
      audio: null,
      outputPath: '/tmp/out.mp4',
      fps: 30,
      encoder,
      renderer: async () => {
        throw new Error('bad overlay');
      },
      makeCanvas: fakeCanvas([]),
    });
    await expect(run).rejects.toThrow('could not be moved');
    expect(warn).toHaveBeenCalledWith('Frame overlay failed at t=0.00', expect.any(Error));
    expect(calls).toEqual(['start 32x20', 'frame 2048 0', 'frame 2048 33.333333333333336', 'cancel']);
  });
});

describe('the title bar’s recording actions', () => {
  const rect = (id: string) => ({ id }) as never;
  const lists = {
    shapes: [rect('timed'), rect('always')],
    penStrokes: [],
    highlighterStrokes: [],
    lineStrokes: [],
    arrowStrokes: [],
    textItems: [],
    effectRegions: [],
    screenshotImages: [],
  };
  const timings = new Map([['timed', { start: 2, duration: 3 }]]);

  it('draws a timed item only inside its window and an untimed one on every frame', async () => {
    const seen: string[][] = [];
    const renderer = createTimedFrameRenderer(
      lists,
      timings,
      { width: 8, height: 6 },
      new Map(),
      async ({ width, height, items }) => {
        seen.push((items.shapes ?? []).map((s) => s.id).sort());
        return `png ${width}x${height}`;
      },
    );
    const canvas = {} as HTMLCanvasElement;
    for (const t of [1.99, 2, 4.99, 5]) await renderer(t, canvas);
    expect(seen).toEqual([['always'], ['always', 'timed'], ['always', 'timed'], ['always']].map((ids) => ids.sort()));
    expect(visibleLists({ ...lists, shapes: [rect('timed')] }, timings, 6)).toBeNull();
  });

  it('reports each outcome of the export in its own words', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const notices = async (bake: () => Promise<boolean>) => {
      const shown: string[] = [];
      await exportAnnotatedRecording({
        filePath: '/tmp/rec.mp4',
        fps: null,
        timings,
        lists,
        imageSize: null,
        showNotice: (m, v) => shown.push(v ? `${v}: ${m}` : m),
        bake: async (options) => {
          expect(options.fps).toBe(30);
          // The save dialog: a cancel closes it without a place.
          const written = await bake();
          if (!written) return false;
          options.onStarted?.('/home/u/out.mp4');
          for (let i = 1; i <= 4; i++) options.onProgress?.(i, 4);
          return written;
        },
      });
      return shown;
    };
    expect(await notices(async () => true)).toEqual([
      'Exporting annotated video…',
      'Exporting annotated video… 50%',
      'Exporting annotated video… 100%',
      'Video exported with annotations.',
    ]);
    // Nothing says "exporting" while the save dialog is open or after it was cancelled.
    expect(await notices(async () => false)).toEqual(['Export cancelled.']);
    expect((await notices(() => Promise.reject(new Error('Encoder thread is no longer running')))).at(-1)).toBe(
      'error: Could not export video: Encoder thread is no longer running',
    );
  });
});

describe('an export over a recording the back end decodes', () => {
  function layerRecorder(durationSec: number, failOn?: string): { encoder: LayerEncoderStream; calls: string[] } {
    const calls: string[] = [];
    const step = async (name: string) => {
      calls.push(name);
      if (name === failOn) throw new Error('Encoder thread is no longer running');
    };
    return {
      calls,
      encoder: {
        startOverSource: async ({ sourcePath, fps }) => (
          calls.push(`start ${sourcePath} ${fps}`),
          { width: 4, height: 2, durationSec }
        ),
        pushLayer: async (layer, ts, frames, stepMs) =>
          step(
            `${layer === 'keep' ? 'keep' : `layer ${new DataView(layer.buffer).getUint32(0, true)}t`} ${Math.round(ts)}` +
              (frames > 1 ? ` ×${frames} every ${stepMs.toFixed(1)}` : ''),
          ),
        finish: () => step('finish'),
        cancel: async () => void calls.push('cancel'),
      },
    };
  }
  // Visible: "a" over [0.05, 0.1), "blur" (reads the picture) over [0.1, 0.15), nothing after.
  const layers: AnnotationLayers = {
    keyAt: (t) => (t >= 0.05 && t < 0.1 ? 'a' : t >= 0.1 && t < 0.15 ? 'blur' : null),
    readsFrame: (t) => t >= 0.1 && t < 0.15,
    paint: () => {},
  };

  it('paints a layer only where the visible items change, and every frame that reads the picture', async () => {
    const { encoder, calls } = layerRecorder(0.2);
    const sought: number[] = [];
    const progress: number[] = [];
    await runLayeredEncode({
      sourcePath: '/tmp/rec.mp4',
      outputPath: '/tmp/out.mp4',
      fps: 30,
      layers,
      encoder,
      onProgress: (d) => progress.push(d),
      makeCanvas: fakeCanvas([]),
      openFrames: async () => ({ ...source([]), paint: async (t) => void sought.push(Math.round(t * 1000)) }),
    });
    // Six frames at 0, 33, 67, 100, 133, 167 ms; the first two share the empty layer.
    expect(calls).toEqual([
      'start /tmp/rec.mp4 30',
      'layer 0t 0 ×2 every 33.3',
      'layer 0t 67',
      'layer 0t 100',
      'layer 0t 133',
      'layer 0t 167',
      'finish',
    ]);
    expect(sought).toEqual([100, 133]);
    expect(progress).toEqual([2, 3, 4, 5, 6]);
  });

  it('sends a steady layer in runs of half a second, then keeps it', async () => {
    const { encoder, calls } = layerRecorder(1);
    const steady: AnnotationLayers = { keyAt: () => 'same', readsFrame: () => false, paint: () => {} };
    await runLayeredEncode({
      sourcePath: '/r.mp4',
      outputPath: '/o.mp4',
      fps: 30,
      layers: steady,
      encoder,
      makeCanvas: fakeCanvas([]),
    });
    expect(calls.slice(1)).toEqual(['layer 0t 0 ×15 every 33.3', 'keep 500 ×15 every 33.3', 'finish']);
  });

  it('cancels on a failed push or an unknown duration, and rethrows', async () => {
    vi.spyOn(console, 'error').mockImplementation(() => {});
    const failing = layerRecorder(1, 'keep 500 ×15 every 33.3');
    const steady: AnnotationLayers = { keyAt: () => 'same', readsFrame: () => false, paint: () => {} };
    const run = (encoder: LayerEncoderStream) =>
      runLayeredEncode({
        sourcePath: '/r',
        outputPath: '/o',
        fps: 30,
        layers: steady,
        encoder,
        makeCanvas: fakeCanvas([]),
      });
    await expect(run(failing.encoder)).rejects.toThrow('Encoder thread is no longer running');
    expect(failing.calls.slice(-2)).toEqual(['keep 500 ×15 every 33.3', 'cancel']);
    const unknown = layerRecorder(Number.NaN);
    await expect(run(unknown.encoder)).rejects.toThrow('Could not read video dimensions or duration.');
    expect(unknown.calls.slice(-1)).toEqual(['cancel']);
  });

  it('packs only the covered tiles, edge tiles padded, in the order the back end reads', () => {
    // 20 × 18 pixels: tiles 2 across, 2 down; pixels at (0,0) and (19,17) cover tiles 0 and 3.
    const rgba = new Uint8Array(20 * 18 * 4);
    rgba.set([1, 2, 3, 255], 0);
    rgba.set([4, 5, 6, 7], (17 * 20 + 19) * 4);
    const body = packLayerTiles(rgba, 20, 18);
    const view = new DataView(body.buffer);
    expect([0, 4, 8].map((at) => view.getUint32(at, true))).toEqual([2, 0, 3]);
    expect(body.length).toBe(4 + 8 + 2 * 1024);
    const second = 12 + 1024;
    expect(Array.from(body.subarray(12, 16))).toEqual([1, 2, 3, 255]);
    // (19,17) is (3,1) inside tile 3.
    expect(Array.from(body.subarray(second + (1 * 16 + 3) * 4, second + (1 * 16 + 3) * 4 + 4))).toEqual([4, 5, 6, 7]);
    expect(packLayerTiles(new Uint8Array(20 * 18 * 4), 20, 18)).toEqual(new Uint8Array(4));
  });

  it('keys frames by the items visible at their time, and reads the picture only under blur or pixelate', () => {
    const item = (id: string) => ({ id }) as never;
    const lists = {
      shapes: [item('s')],
      penStrokes: [],
      highlighterStrokes: [],
      lineStrokes: [],
      arrowStrokes: [],
      textItems: [item('t')],
      effectRegions: [item('fx')],
      screenshotImages: [],
    };
    const timings = new Map([
      ['s', { start: 1, duration: 1 }],
      ['t', { start: 0, duration: 10 }],
      ['fx', { start: 5, duration: 1 }],
    ]);
    const timed = createTimedLayers(lists, timings, { width: 8, height: 6 }, new Map());
    const keys = [0.5, 1, 1.5, 2, 5.5, 11].map((t) => timed.keyAt(t));
    expect(keys[0]).toBe(keys[3]);
    expect(keys[1]).toBe(keys[2]);
    expect(keys[0]).not.toBe(keys[1]);
    expect(keys[5]).toBeNull();
    expect([1.5, 5.5].map((t) => timed.readsFrame(t))).toEqual([false, true]);
  });
});
