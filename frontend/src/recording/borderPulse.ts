// The recording frame's pulse. The frame's window spans the whole region and, with no compositor,
// WebKit hands each display update to the window as one picture the size of everything the update
// changed: two edges changed in one update make a picture of the whole region (megabytes, at
// every step, for the whole recording). So the four 3 px edges change one per display frame, each
// update a thin strip, and the opacity steps a few times a second instead of sixty: the eye
// still reads a pulse.
export const PULSE_PERIOD_MS = 1800;
const PULSE_STEP_MS = 300;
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
  /** Runs `run` at the start of the next display update (requestAnimationFrame). */
  frame(run: () => void): void;
  now(): number;
}

/** Steps the edges' opacity until the returned function is called; writes only changes. */
export function startBorderPulse(edges: readonly HTMLElement[], timers: PulseTimers): () => void {
  const start = timers.now();
  let shown = '';
  let painting = false;
  let stopped = false;
  // One edge per display frame until every edge has the current value.
  const paintOne = () => {
    const stale = edges.find((edge) => edge.style.opacity !== shown);
    if (stopped || !stale) {
      painting = false;
      return;
    }
    stale.style.opacity = shown;
    timers.frame(paintOne);
  };
  const step = () => {
    const value = String(pulseOpacity(timers.now() - start));
    if (value === shown) return;
    shown = value;
    if (painting) return;
    painting = true;
    timers.frame(paintOne);
  };
  step();
  const handle = timers.setInterval(step, PULSE_STEP_MS);
  return () => {
    stopped = true;
    timers.clearInterval(handle);
  };
}
