// A burst of nudges is one undo step: moves are written without history, and the step is
// recorded when the arrow keys are let go or no nudge came for the memory window.
import { ARROW_MEMORY_MS, getArrowKeyId, type Clock, type KeyLike } from './keyboardShortcuts';

const defaultClock: Pick<Clock, 'setTimeout' | 'clearTimeout'> = {
  setTimeout: (task, ms) => setTimeout(task, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export class NudgeBurst {
  private pending = false;
  private timer: unknown = undefined;
  private readonly down = new Set<string>();

  constructor(
    private readonly record: () => void,
    private readonly clock: Pick<Clock, 'setTimeout' | 'clearTimeout'> = defaultClock,
  ) {}

  /** A nudge moved something; the step waits for the burst's end. */
  moved(): void {
    this.pending = true;
    this.restartTimer();
  }

  keyDown(e: KeyLike): void {
    const key = getArrowKeyId(e);
    if (key) this.down.add(key);
  }

  keyUp(e: KeyLike): void {
    const key = getArrowKeyId(e);
    if (!key) return;
    this.down.delete(key);
    if (this.down.size === 0) this.end();
  }

  /** Records the burst now if it moved anything; anything else that changes the store calls this first. */
  end(): void {
    if (this.timer !== undefined) this.clock.clearTimeout(this.timer);
    this.timer = undefined;
    if (!this.pending) return;
    this.pending = false;
    this.record();
  }

  get isPending(): boolean {
    return this.pending;
  }

  private restartTimer(): void {
    if (this.timer !== undefined) this.clock.clearTimeout(this.timer);
    this.timer = this.clock.setTimeout(() => {
      this.timer = undefined;
      this.end();
    }, ARROW_MEMORY_MS);
  }
}
