// When the OCR provider writes what a run has read: a run's tile reports are held back so the
// entry is rewritten at most once per throttle window (a report that publishes regions goes at
// once), and a finished image turns "ready" only after a short delay. Time comes from a clock
// that is given, so the rules run under a manual clock in tests.

export interface Clock {
  setTimeout(task: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const systemClock: Clock = {
  setTimeout: (task, ms) => setTimeout(task, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

/** The tile reports of one run, applied through `apply`. */
export class ProgressThrottle {
  private timer: unknown = null;

  constructor(
    private readonly clock: Clock,
    private readonly windowMs: number,
    private readonly apply: () => void,
  ) {}

  /**
   * A new report: applied now when it publishes regions, else once the window that the first
   * held report opened has passed (and only while `live` still says the run is wanted).
   */
  report(publishes: boolean, live: () => boolean): void {
    if (publishes) {
      this.cancel();
      this.apply();
    } else if (this.timer === null) {
      this.timer = this.clock.setTimeout(() => {
        this.timer = null;
        if (live()) this.apply();
      }, this.windowMs);
    }
  }

  /** Applies a held report at once (the run is done). */
  flush(): void {
    if (this.timer === null) return;
    this.cancel();
    this.apply();
  }

  /** Drops a held report. */
  cancel(): void {
    if (this.timer !== null) this.clock.clearTimeout(this.timer);
    this.timer = null;
  }
}

/** The delayed turn of finished images to "ready", one per image key. */
export class ReadyTimers {
  private readonly timers = new Map<string, unknown>();

  constructor(
    private readonly clock: Clock,
    private readonly delayMs: number,
  ) {}

  /** Runs `task` after the delay, in place of the key's earlier one. */
  schedule(key: string, task: () => void): void {
    this.cancel(key);
    this.timers.set(
      key,
      this.clock.setTimeout(() => {
        this.timers.delete(key);
        task();
      }, this.delayMs),
    );
  }

  cancel(key: string): void {
    const timer = this.timers.get(key);
    if (timer !== undefined) this.clock.clearTimeout(timer);
    this.timers.delete(key);
  }

  /** Cancels every pending turn, telling `each` which keys were waiting. */
  cancelAll(each: (key: string) => void): void {
    for (const [key, timer] of this.timers) {
      this.clock.clearTimeout(timer);
      each(key);
    }
    this.timers.clear();
  }
}
