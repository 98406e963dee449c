// Frame statistics of the render engine, gathered only while `enabled`.

export interface RendererStats {
  fps: number;
  avgFrameMs: number;
  maxFrameMs: number;
  minFrameMs: number;
  totalDrawn: number;
  totalCulled: number;
  bitmapCacheHits: number;
  bitmapCacheMisses: number;
  pathCacheHits: number;
  pathCacheMisses: number;
  staticLayerRedraws: number;
  interactionFrames: number;
  staticCacheBlits: number;
  shapeCacheHits: number;
  shapeCacheMisses: number;
  shapeCacheEvictions: number;
  shapeCacheBytes: number;
}

/** Counters that restart with every sample window. */
export type WindowCounter =
  | 'pathCacheHits'
  | 'pathCacheMisses'
  | 'staticLayerRedraws'
  | 'interactionFrames'
  | 'staticCacheBlits'
  | 'shapeCacheHits'
  | 'shapeCacheMisses'
  | 'shapeCacheEvictions';
/** Counters that restart with every scene frame. */
export type SceneCounter = 'totalDrawn' | 'totalCulled' | 'bitmapCacheHits' | 'bitmapCacheMisses';

const SAMPLE_WINDOW_MS = 1000;

const emptyStats = (): RendererStats => ({
  fps: 0,
  avgFrameMs: 0,
  maxFrameMs: 0,
  minFrameMs: 0,
  totalDrawn: 0,
  totalCulled: 0,
  bitmapCacheHits: 0,
  bitmapCacheMisses: 0,
  pathCacheHits: 0,
  pathCacheMisses: 0,
  staticLayerRedraws: 0,
  interactionFrames: 0,
  staticCacheBlits: 0,
  shapeCacheHits: 0,
  shapeCacheMisses: 0,
  shapeCacheEvictions: 0,
  shapeCacheBytes: 0,
});

const round2 = (v: number) => Math.round(v * 100) / 100;

export class RendererPerf {
  enabled = false;
  stats: RendererStats = emptyStats();
  /** Live counters; `stats` is a snapshot of them taken once a second. */
  readonly live: RendererStats = emptyStats();
  private frames: number[] = [];
  private sampleAt: number | null = null;

  constructor(private readonly now: () => number = () => performance.now()) {}

  count(counter: WindowCounter | SceneCounter, by = 1): void {
    if (this.enabled) this.live[counter] += by;
  }

  startScene(): void {
    this.live.totalDrawn = 0;
    this.live.totalCulled = 0;
    this.live.bitmapCacheHits = 0;
    this.live.bitmapCacheMisses = 0;
  }

  setShapeCacheBytes(bytes: number): void {
    this.live.shapeCacheBytes = bytes;
  }

  recordFrame(ms: number): void {
    if (!this.enabled) return;
    const t = this.now();
    this.frames.push(ms);
    if (this.sampleAt === null) {
      this.sampleAt = t;
      return;
    }
    const elapsed = t - this.sampleAt;
    if (elapsed < SAMPLE_WINDOW_MS) return;
    const frames = this.frames;
    this.stats = {
      ...this.live,
      fps: Math.round(frames.length / (elapsed / 1000)),
      avgFrameMs: round2(frames.reduce((a, b) => a + b, 0) / frames.length),
      maxFrameMs: round2(Math.max(...frames)),
      minFrameMs: round2(Math.min(...frames)),
    };
    this.frames = [];
    this.sampleAt = t;
    for (const key of [
      'pathCacheHits',
      'pathCacheMisses',
      'staticLayerRedraws',
      'interactionFrames',
      'staticCacheBlits',
      'shapeCacheHits',
      'shapeCacheMisses',
      'shapeCacheEvictions',
    ] as const) {
      this.live[key] = 0;
    }
  }
}
