// The recording frame's pulse. The frame's window spans the whole region, so an animation of the
// frame as one element repaints (and composites) the whole window at every display frame. Four
// thin edges with their own opacity repaint only themselves, and the opacity steps a few times a
// second instead of sixty: the eye still reads a pulse.
export const PULSE_PERIOD_MS = 1800;
const PULSE_STEP_MS = 150;
const HIGH = 0.95;
const LOW = 0.45;

/** The frame's opacity at `ms` into the pulse, on the steps the timer lands on. */
export function pulseOpacity(ms: number): number {
  const phase = (ms % PULSE_PERIOD_MS) / PULSE_PERIOD_MS;
  const wave = (1 + Math.cos(2 * Math.PI * phase)) / 2;
  return Math.round((LOW + (HIGH - LOW) * wave) * 100) / 100;
}

interface PulseTimers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  now(): number;
}

/** Steps the edges' opacity until the returned function is called; writes only changes. */
export function startBorderPulse(edges: readonly HTMLElement[], timers: PulseTimers): () => void {
  const start = timers.now();
  let shown = '';
  const step = () => {
    const value = String(pulseOpacity(timers.now() - start));
    if (value === shown) return;
    shown = value;
    for (const edge of edges) edge.style.opacity = value;
  };
  step();
  const handle = timers.setInterval(step, PULSE_STEP_MS);
  return () => timers.clearInterval(handle);
}
