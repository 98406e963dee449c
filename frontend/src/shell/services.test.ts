import { describe, expect, it, vi } from 'vitest';
import { createFontLoader } from './fonts';
import { whenIdle, PRELOAD_FALLBACK_DELAY_MS, PRELOAD_IDLE_TIMEOUT_MS } from './preload';
import { tooltipAnchor, tooltipBubbleStyle } from '../core/Tooltip';

describe('font loading', () => {
  it('requests the sheets once however often it is called', async () => {
    const sheet = vi.fn(async () => undefined);
    const load = createFontLoader([sheet, sheet]);
    await load();
    await load();
    expect(sheet).toHaveBeenCalledTimes(2);
  });
});

describe('idle-time work', () => {
  it.each([
    { idle: true, expected: ['idle', PRELOAD_IDLE_TIMEOUT_MS] },
    { idle: false, expected: ['timeout', PRELOAD_FALLBACK_DELAY_MS] },
  ])('waits for an idle moment or a delay (idle callbacks: $idle)', ({ idle, expected }) => {
    const chunk = vi.fn();
    const scheduled: [string, number, () => void][] = [];
    whenIdle(chunk, {
      requestIdleCallback: idle ? (task, { timeout }) => scheduled.push(['idle', timeout, task]) : undefined,
      setTimeout: (task, ms) => scheduled.push(['timeout', ms, task]),
    });
    expect(chunk).not.toHaveBeenCalled();
    expect(scheduled.map(([how, ms]) => [how, ms])).toEqual([expected]);
    scheduled[0][2]();
    expect(chunk).toHaveBeenCalledOnce();
  });
});

describe('tooltip placement', () => {
  it.each([
    [
      'with room above: 8 px above the element, centred',
      { top: 200, left: 100, width: 40, height: 30 },
      { top: 192, left: 120 },
    ],
    [
      'in the top row, where it would be cut off: 8 px under it',
      { top: 4, left: 100, width: 40, height: 30 },
      { top: 42, left: 120, below: true },
    ],
  ])('%s', (_name, box, anchor) => {
    expect(tooltipAnchor(box)).toEqual(anchor);
  });

  it('hangs a bubble under its point when it goes below, in the colours of the scheme', () => {
    expect(tooltipBubbleStyle({ top: 42, left: 120, below: true }, true)).toMatchObject({
      top: 42,
      transform: 'translate(-50%, 0) scale(1)',
      color: '#1F1F20',
      background: '#F4F4F5',
    });
    expect(tooltipBubbleStyle({ top: 192, left: 120 }, false).transform).toBe('translate(-50%, -100%) scale(1)');
  });
});
