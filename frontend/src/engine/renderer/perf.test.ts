import { describe, expect, it } from 'vitest';
import { PathCache } from './pathCache';
import { RendererPerf } from './perf';
import { penAt } from '../model/testing';

describe('frame statistics', () => {
  it('samples once a second and restarts the window counters', () => {
    let now = 0;
    const perf = new RendererPerf(() => now);
    perf.enabled = true;
    perf.count('staticCacheBlits', 3);
    for (const ms of [4, 8, 12]) {
      now += 400;
      perf.recordFrame(ms);
    }
    // Frames at 400 (first sample), 800 and 1200: 800 ms after the first, so no stats yet.
    expect(perf.stats.fps).toBe(0);
    now = 1400;
    perf.recordFrame(6);
    expect(perf.stats).toMatchObject({ fps: 4, avgFrameMs: 7.5, maxFrameMs: 12, minFrameMs: 4, staticCacheBlits: 3 });
    expect(perf.live.staticCacheBlits).toBe(0);
  });

  it('counts nothing while off', () => {
    const perf = new RendererPerf(() => 0);
    perf.count('pathCacheHits');
    perf.recordFrame(5);
    expect(perf.live.pathCacheHits).toBe(0);
  });
});

describe('path cache', () => {
  it('reuses a path while the id holds the same record, and forgets one that builds nothing', () => {
    const cache = new PathCache();
    const a = penAt('p', 1);
    let builds = 0;
    const build = () => {
      builds++;
      return {} as Path2D;
    };
    const first = cache.getOrBuild('p', a, build);
    expect(cache.getOrBuild('p', a, build)).toBe(first);
    cache.getOrBuild('p', { ...a }, build);
    expect(builds).toBe(2);
    expect(cache.getOrBuild('p', { ...a }, () => null)).toBeNull();
    expect(cache.size).toBe(0);
  });
});
