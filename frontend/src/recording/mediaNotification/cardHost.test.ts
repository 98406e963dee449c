import { describe, expect, it } from 'vitest';
import type { PendingNotification } from '../../core';
import { createCardHost, type DrawnCard } from './cardHost';

const card = (file_path: string): PendingNotification => ({
  file_path,
  file_size: 1,
  duration_ms: 1000,
  media_kind: 'video',
  frame_count: null,
  auto_saved: false,
});

/**
 * A page and its window: what the page holds, and what it held at each window operation. The
 * back end's pending card and the page's paints are released by the test, to order the races.
 */
function fakeWindow() {
  let page: string | null = null;
  const log: string[] = [];
  let pending: PendingNotification | null | Error = null;
  const paints: (() => void)[] = [];
  const reads: (() => void)[] = [];
  const op = (name: string) => () => {
    log.push(`${name} with ${page ?? 'nothing'}`);
    return Promise.resolve();
  };
  const host = createCardHost(
    {
      pending: () =>
        new Promise((resolve, reject) => {
          const answer = pending;
          reads.push(() => (answer instanceof Error ? reject(answer) : resolve(answer)));
        }),
      show: op('show'),
      hide: op('hide'),
      close: op('close'),
      painted: () => new Promise<void>((resolve) => paints.push(resolve)),
      error: (message) => log.push(message),
    },
    (shown: DrawnCard | null) => {
      page = shown?.card.file_path ?? null;
      return Promise.resolve();
    },
  );
  const settle = () => new Promise((r) => setTimeout(r, 0));
  return {
    host,
    log,
    setPending: (p: PendingNotification | null | Error) => (pending = p),
    async answerReads() {
      await settle();
      reads.splice(0).forEach((r) => r());
      await settle();
    },
    async paint() {
      await settle();
      paints.splice(0).forEach((p) => p());
      await settle();
    },
  };
}

describe('the parked card window', () => {
  it('is shown only with the card it was shown for, and hides only once empty', async () => {
    const w = fakeWindow();
    w.setPending(card('a.mp4'));
    const started = w.host.start();
    await w.answerReads();
    await started;
    const dismissed = w.host.dismissed();
    await w.paint();
    await dismissed;
    w.setPending(card('b.gif'));
    const next = w.host.newCard();
    await w.answerReads();
    await next;
    expect(w.log).toEqual(['show with a.mp4', 'hide with nothing', 'show with b.gif']);
  });

  it('a card announced while the last one is leaving is not hidden by that departure', async () => {
    const w = fakeWindow();
    w.setPending(card('a.mp4'));
    const started = w.host.start();
    await w.answerReads();
    await started;
    const dismissed = w.host.dismissed();
    w.setPending(card('b.gif'));
    const next = w.host.newCard();
    await w.answerReads();
    await next;
    await w.paint();
    await dismissed;
    expect(w.log).toEqual(['show with a.mp4', 'show with b.gif']);
  });

  it('an older read answered late never shows its card over a newer one', async () => {
    const w = fakeWindow();
    w.setPending(card('a.mp4'));
    const first = w.host.newCard();
    w.setPending(card('b.gif'));
    const second = w.host.newCard();
    await w.answerReads();
    await Promise.all([first, second]);
    expect(w.log).toEqual(['show with b.gif']);
  });

  it.each([
    ['a page built with nothing pending closes its window', 'start', null, ['close with nothing']],
    ['a parked page told of a card that is not there stays parked', 'newCard', null, ['hide with nothing']],
    [
      'a failed read is logged and the window closes',
      'start',
      new Error('gone'),
      ['Failed to load pending media notification:', 'close with nothing'],
    ],
  ] as const)('%s', async (_name, step, answer, expected) => {
    const w = fakeWindow();
    w.setPending(answer);
    const done = step === 'start' ? w.host.start() : w.host.newCard();
    await w.answerReads();
    await done;
    expect(w.log).toEqual(expected);
  });
});
