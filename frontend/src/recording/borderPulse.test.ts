import { describe, expect, it } from 'vitest';
import { PULSE_PERIOD_MS, pulseOpacity, startBorderPulse } from './borderPulse';

function fakeTimers() {
  let now = 0;
  let tick: (() => void) | null = null;
  let every = 0;
  return {
    timers: {
      setInterval: (run: () => void, ms: number) => {
        tick = run;
        every = ms;
        return 1;
      },
      clearInterval: () => void (tick = null),
      now: () => now,
    },
    advance(ms: number) {
      for (const end = now + ms; now + every <= end && tick;) {
        now += every;
        tick();
      }
    },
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

  it('writes every edge at most a few times a second, and stops when told', () => {
    const clock = fakeTimers();
    const edges = [0, 1, 2, 3].map(() => ({ style: { opacity: '' } }) as unknown as HTMLElement);
    const stop = startBorderPulse(edges, clock.timers);
    expect(edges.map((e) => e.style.opacity)).toEqual(['0.95', '0.95', '0.95', '0.95']);
    clock.advance(PULSE_PERIOD_MS / 2);
    expect(edges[0].style.opacity).toBe('0.45');
    // Ten seconds of pulsing: about seven steps a second per edge, never a display frame's worth.
    let changes = 0;
    let last = edges[0].style.opacity;
    for (let i = 0; i < 10_000 / 150; i++) {
      clock.advance(150);
      if (edges[0].style.opacity !== last) changes++;
      last = edges[0].style.opacity;
    }
    expect(changes).toBeGreaterThan(20);
    expect(changes).toBeLessThanOrEqual(70);
    expect(new Set(edges.map((e) => e.style.opacity)).size).toBe(1);
    stop();
    expect(clock.running()).toBe(false);
  });
});
