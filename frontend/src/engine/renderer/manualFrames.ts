/**
 * A display frame turned by hand: the engine's frame requests queue up and run when `run` is
 * called. For tests and benchmarks that must not depend on timing.
 */
export class ManualFrames {
  private queue: (() => void)[] = [];
  requested = 0;

  request = (callback: () => void): number => {
    this.requested++;
    this.queue.push(callback);
    return this.queue.length;
  };

  cancel = (): void => undefined;

  run(): void {
    const due = this.queue;
    this.queue = [];
    for (const callback of due) callback();
  }
}
