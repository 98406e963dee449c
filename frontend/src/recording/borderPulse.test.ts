import { describe, expect, it } from 'vitest';
import { PULSE_PERIOD_MS, pulseOpacity, startBorderPulse } from './borderPulse';

// A clock whose display frames come every 16 ms, each recording how many edges it changed.
function fakeTimers(edges: HTMLElement[]) {
  let now = 0;
  let tick: (() => void) | null = null;
  let every = 0;
  let nextTick = 0;
  let frames: (() => void)[] = [];
  const changedPerFrame: number[] = [];
  return {
    timers: {
      setInterval: (run: () => void, ms: number) => {
        tick = run;
        every = ms;
        nextTick = now + ms;
        return 1;
      },
      clearInterval: () => void (tick = null),
      frame: (run: () => void) => void frames.push(run),
      now: () => now,
    },
    advance(ms: number) {
      for (const end = now + ms; now < end;) {
        now += 16;
        while (tick && nextTick <= now) {
          nextTick += every;
          tick();
        }
        const due = frames;
        frames = [];
        const before = edges.map((e) => e.style.opacity);
        due.forEach((run) => run());
        const changed = edges.filter((e, i) => e.style.opacity !== before[i]).length;
        if (changed > 0) changedPerFrame.push(changed);
      }
    },
    changedPerFrame,
    running: () => tick !== null,
  };
}

describe('the recording frame pulse', () => {
  it('swings between bright and faint once per period', () => {
    expect(pulseOpacity(0)).toBe(0.95);
    expect(pulseOpacity(PULSE_PERIOD_MS / 2)).toBe(0.45);
    expect(pulseOpacity(PULSE_PERIOD_MS)).toBe(0.95);
    for (let ms = 0; ms < PULSE_PERIOD_MS; ms += 37) {
      expect(pulseOpacity(ms)).toBeGreaterThanOrEqual(0.45);
      expect(pulseOpacity(ms)).toBeLessThanOrEqual(0.95);
    }
  });

  it('changes one edge per display frame, a few steps a second, and stops when told', () => {
    const edges = [0, 1, 2, 3].map(() => ({ style: { opacity: '' } }) as unknown as HTMLElement);
    const clock = fakeTimers(edges);
    const stop = startBorderPulse(edges, clock.timers);
    clock.advance(100);
    expect(edges.map((e) => e.style.opacity)).toEqual(['0.95', '0.95', '0.95', '0.95']);
    clock.advance(PULSE_PERIOD_MS / 2 - 100);
    clock.advance(100);
    expect(edges.map((e) => e.style.opacity)).toEqual(['0.45', '0.45', '0.45', '0.45']);
    // Ten seconds of pulsing: a whole-region picture never, and a few steps a second per edge.
    const framesBefore = clock.changedPerFrame.length;
    clock.advance(10_000);
    const frames = clock.changedPerFrame.slice(framesBefore);
    expect(Math.max(...frames)).toBe(1);
    expect(frames.length / 4).toBeGreaterThan(20);
    expect(frames.length / 4).toBeLessThanOrEqual(40);
    stop();
    const after = edges.map((e) => e.style.opacity);
    clock.advance(2_000);
    expect(clock.running()).toBe(false);
    expect(edges.map((e) => e.style.opacity)).toEqual(after);
  });
});
