// How the OCR provider schedules its runs: one run per image at a time, with the newest request
// that came meanwhile held for after it; a run's tile reports are held back so the entry is
// rewritten at most once per throttle window (a report that publishes regions goes at once), and
// a finished image turns "ready" only after a short delay. Time comes from a clock that is given,
// so the rules run under a manual clock in tests.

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

/** What is known of one image: its running run, the request waiting behind it, its latest request, the tiles read. */
interface ImageRuns<Run, Request> {
  run?: Run;
  rerun?: Request;
  lastRequest?: Request;
  read?: { fingerprint: string; ids: Set<string> };
}

/**
 * The runs of the shown images, one record per image key. At most one run per image: a request
 * that comes while one runs waits (only the newest) until it is over.
 */
export class RunTable<Run, Request> {
  private readonly images = new Map<string, ImageRuns<Run, Request>>();
  private nextToken = 1;

  private image(key: string): ImageRuns<Run, Request> {
    let image = this.images.get(key);
    if (!image) this.images.set(key, (image = {}));
    return image;
  }

  /** The image's newest request, whether or not it ran: what reading the whole image starts from. */
  noteRequest(key: string, request: Request): void {
    this.image(key).lastRequest = request;
  }

  lastRequest(key: string): Request | undefined {
    return this.images.get(key)?.lastRequest;
  }

  running(key: string): Run | undefined {
    return this.images.get(key)?.run;
  }

  /** Holds `request` for when the running run is over, in place of any held before. */
  queueRerun(key: string, request: Request): void {
    this.image(key).rerun = request;
  }

  /** The held request, handed out once. */
  takeRerun(key: string): Request | undefined {
    const image = this.images.get(key);
    const rerun = image?.rerun;
    if (image) image.rerun = undefined;
    return rerun;
  }

  /**
   * Makes `make`'s run the image's running one. A run that goes on from the tiles already read
   * keeps them; any other starts the image afresh.
   */
  start(key: string, extendsRead: boolean, make: (token: number) => Run): Run {
    const image = this.image(key);
    if (!extendsRead) image.read = undefined;
    const run = make(this.nextToken++);
    image.run = run;
    return run;
  }

  /** `run` is over; a newer run that took its place stays. */
  finish(key: string, run: Run): void {
    const image = this.images.get(key);
    if (image?.run === run) image.run = undefined;
  }

  /** The tiles read for the content with `fingerprint` (none when the image has changed since). */
  tilesRead(key: string, fingerprint: string): Set<string> {
    const read = this.images.get(key)?.read;
    return read?.fingerprint === fingerprint ? read.ids : new Set<string>();
  }

  markRead(key: string, fingerprint: string, ids: Set<string>): void {
    this.image(key).read = { fingerprint, ids };
  }

  /** Stops every run and drops the held requests, telling `each` which runs were going; what was read stays. */
  cancelAll(each: (key: string, run: Run) => void): void {
    for (const [key, image] of this.images) if (image.run !== undefined) each(key, image.run);
    for (const image of this.images.values()) {
      image.run = undefined;
      image.rerun = undefined;
    }
  }

  /** Forgets every image (new content is on its way). */
  forgetAll(): void {
    this.images.clear();
  }
}
