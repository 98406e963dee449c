// The card's life: 10 s that run while the pointer is away and stop while it rests on the card.
export const CARD_LIFE_MS = 10_000;

export interface Clock {
  now(): number;
  setTimeout(task: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export const realClock: Clock = {
  now: () => performance.now(),
  setTimeout: (task, ms) => setTimeout(task, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export function createCountdown(onExpire: () => void, clock: Clock = realClock) {
  let remaining = CARD_LIFE_MS;
  let startedAt: number | null = null;
  let timer: unknown = null;

  const stopTimer = () => {
    if (timer !== null) clock.clearTimeout(timer);
    timer = null;
  };
  const run = () => {
    stopTimer();
    startedAt = clock.now();
    timer = clock.setTimeout(() => {
      timer = null;
      startedAt = null;
      remaining = 0;
      onExpire();
    }, remaining);
  };

  return {
    start: run,
    /** The pointer came onto the card. */
    pause() {
      if (startedAt === null) return;
      remaining = Math.max(0, remaining - (clock.now() - startedAt));
      startedAt = null;
      stopTimer();
    },
    /** The pointer left the card. */
    resume() {
      if (startedAt === null) run();
    },
    /** An action's outcome gives the card its full time again. */
    restart() {
      remaining = CARD_LIFE_MS;
      run();
    },
    /** What is left now; frozen while paused. */
    remaining(): number {
      return startedAt === null ? remaining : Math.max(0, remaining - (clock.now() - startedAt));
    },
    running: () => startedAt !== null,
    stop: stopTimer,
  };
}
