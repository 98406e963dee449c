import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { CARD_LIFE_MS, createCountdown, type Clock } from './countdown';
import { detailLine, formatDuration, formatSize, cardTypeOf } from './format';

describe('the card countdown', () => {
  beforeEach(() => void vi.useFakeTimers());
  afterEach(() => void vi.useRealTimers());
  const clock: Clock = {
    now: () => Date.now(),
    setTimeout: (t, ms) => setTimeout(t, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  };

  it('a card left alone expires after 10 s', () => {
    const expired = vi.fn();
    createCountdown(expired, clock).start();
    vi.advanceTimersByTime(CARD_LIFE_MS - 1);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired).toHaveBeenCalledTimes(1);
  });

  it('hovered for 4 s after 3 s, it expires 7 s after the pointer leaves', () => {
    const expired = vi.fn();
    const c = createCountdown(expired, clock);
    c.start();
    vi.advanceTimersByTime(3000);
    c.pause();
    vi.advanceTimersByTime(4000);
    expect(c.remaining()).toBe(7000);
    expect(expired).not.toHaveBeenCalled();
    c.resume();
    vi.advanceTimersByTime(6999);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired).toHaveBeenCalledTimes(1);
  });

  it('an outcome restarts the full time, also from a pause', () => {
    const expired = vi.fn();
    const c = createCountdown(expired, clock);
    c.start();
    vi.advanceTimersByTime(9000);
    c.pause();
    c.restart();
    vi.advanceTimersByTime(9999);
    expect(expired).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(expired).toHaveBeenCalledTimes(1);
  });
});

describe('card texts', () => {
  it.each([
    [65000, '1m 5s'],
    [999, '0s'],
    [0, '0s'],
    [60000, '1m 0s'],
  ])('%i ms reads %s', (ms, text) => expect(formatDuration(ms)).toBe(text));

  it.each([
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [512, '1 KB'],
    [5 * 1048576 + 524288, '5.5 MB'],
  ])('%i bytes read %s', (bytes, text) => expect(formatSize(bytes)).toBe(text));

  it.each([
    [null, '1m 5s · 1.0 MB'],
    [0, '1m 5s · 1.0 MB'],
    [40, '1m 5s · 1.0 MB · 40 frames'],
  ])('frame count %s', (frames, text) => expect(detailLine(65000, 1048576, frames)).toBe(text));

  it.each([
    ['gif', 'gif'],
    ['screenshot', 'screenshot'],
    ['Screenshot', 'video'],
    ['audio', 'audio'],
    ['anything', 'video'],
  ])('kind %s shows a %s card', (kind, type) => expect(cardTypeOf(kind)).toBe(type));
});
