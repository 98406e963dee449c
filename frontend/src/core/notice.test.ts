import { afterEach, describe, expect, it, vi } from 'vitest';
import { createNoticeTimer, NOTICE_VISIBLE_MS, type Notice } from './noticeTimer';
import { noticeStyles } from './Notice';

afterEach(() => vi.useRealTimers());

describe('notice timing', () => {
  it('a second notice 3000 ms later stays 3400 ms after it', () => {
    vi.useFakeTimers();
    const seen: (Notice | null)[] = [];
    const timer = createNoticeTimer((notice) => seen.push(notice));
    timer.show('Saved');
    vi.advanceTimersByTime(3000);
    timer.show('Copied', 'error');
    vi.advanceTimersByTime(NOTICE_VISIBLE_MS - 1);
    expect(seen).toEqual([
      { message: 'Saved', variant: 'info' },
      { message: 'Copied', variant: 'error' },
    ]);
    vi.advanceTimersByTime(1);
    expect(seen.at(-1)).toBeNull();
  });

  it('an unknown variant is drawn as info', () => {
    const seen: (Notice | null)[] = [];
    createNoticeTimer((notice) => seen.push(notice), { set: () => 0, clear: () => undefined }).show('Saved', 'warning');
    expect(seen[0]?.variant).toBe('info');
    expect(noticeStyles('info').dot.background).toBe('#359E92');
    expect(noticeStyles('error').pill.border).toBe('1px solid rgba(229,72,77,0.3)');
  });
});
