import { describe, expect, it } from 'vitest';
import { ProgressThrottle, ReadyTimers, RunTable, type Clock } from './runScheduler';

/** Time moves only when the test says so. */
function manualClock() {
  let now = 0;
  let nextId = 1;
  const pending = new Map<number, { at: number; task: () => void }>();
  const clock: Clock = {
    setTimeout: (task, ms) => {
      const id = nextId++;
      pending.set(id, { at: now + ms, task });
      return id;
    },
    clearTimeout: (id) => void pending.delete(id as number),
  };
  const advance = (ms: number) => {
    const until = now + ms;
    for (;;) {
      const due = [...pending.entries()].filter(([, t]) => t.at <= until).sort((a, b) => a[1].at - b[1].at)[0];
      if (!due) break;
      pending.delete(due[0]);
      now = due[1].at;
      due[1].task();
    }
    now = until;
  };
  return { clock, advance, pending: () => pending.size };
}

describe('the progress throttle of a run', () => {
  it('applies held reports once per window, a publishing report at once, and the rest on flush', () => {
    const { clock, advance } = manualClock();
    let applied = 0;
    const throttle = new ProgressThrottle(clock, 500, () => applied++);
    const live = () => true;

    throttle.report(false, live);
    throttle.report(false, live);
    advance(499);
    expect(applied).toBe(0);
    advance(1);
    expect(applied).toBe(1);

    throttle.report(false, live);
    throttle.report(true, live); // publishes: applied now, the held one dropped
    expect(applied).toBe(2);
    advance(1000);
    expect(applied).toBe(2);

    throttle.report(false, live);
    throttle.flush();
    expect(applied).toBe(3);
    throttle.flush(); // nothing held
    expect(applied).toBe(3);
  });

  it('drops a held report when cancelled or when the run is no longer wanted', () => {
    const { clock, advance, pending } = manualClock();
    let applied = 0;
    const throttle = new ProgressThrottle(clock, 500, () => applied++);
    throttle.report(false, () => true);
    throttle.cancel();
    expect(pending()).toBe(0);
    throttle.report(false, () => false);
    advance(500);
    expect(applied).toBe(0);
  });
});

describe('the ready turn of finished images', () => {
  it('runs after the delay, once per key, and a cancelled or replaced turn never runs', () => {
    const { clock, advance } = manualClock();
    const ran: string[] = [];
    const timers = new ReadyTimers(clock, 450);
    timers.schedule('a', () => ran.push('a1'));
    timers.schedule('a', () => ran.push('a2'));
    timers.schedule('b', () => ran.push('b'));
    timers.cancel('b');
    advance(449);
    expect(ran).toEqual([]);
    advance(1);
    expect(ran).toEqual(['a2']);

    timers.schedule('c', () => ran.push('c'));
    timers.schedule('d', () => ran.push('d'));
    const waiting: string[] = [];
    timers.cancelAll((key) => waiting.push(key));
    advance(1000);
    expect(waiting.sort()).toEqual(['c', 'd']);
    expect(ran).toEqual(['a2']);
  });
});

describe('RunTable', () => {
  const request = (name: string) => ({ name });
  const table = () => new RunTable<{ token: number }, { name: string }>();

  it('keeps only the newest request that came while a run was going, and hands it out once', () => {
    const runs = table();
    const first = runs.start('a', false, (token) => ({ token }));
    runs.queueRerun('a', request('older'));
    runs.queueRerun('a', request('newest'));
    runs.finish('a', first);
    expect(runs.running('a')).toBeUndefined();
    expect(runs.takeRerun('a')).toEqual(request('newest'));
    expect(runs.takeRerun('a')).toBeUndefined();
  });

  it('leaves a newer run in place when the run it replaced ends late', () => {
    const runs = table();
    const old = runs.start('a', false, (token) => ({ token }));
    const newer = runs.start('a', false, (token) => ({ token }));
    expect(newer.token).not.toBe(old.token);
    runs.finish('a', old);
    expect(runs.running('a')).toBe(newer);
  });

  it.each([
    ['a run going on from the tiles read keeps them', true, 'f1', ['t1']],
    ['a run from scratch drops them', false, 'f1', []],
    ['tiles read from other content do not count', true, 'f2', []],
  ])('tiles read: %s', (_name, extendsRead, fingerprint, expected) => {
    const runs = table();
    runs.markRead('a', 'f1', new Set(['t1']));
    runs.start('a', extendsRead, (token) => ({ token }));
    expect([...runs.tilesRead('a', fingerprint)]).toEqual(expected);
  });

  it('cancelling stops runs and held requests but keeps what was read; forgetting drops it all', () => {
    const runs = table();
    runs.noteRequest('a', request('last'));
    runs.markRead('a', 'f1', new Set(['t1']));
    const run = runs.start('a', true, (token) => ({ token }));
    runs.queueRerun('a', request('held'));

    const stopped: [string, { token: number }][] = [];
    runs.cancelAll((key, r) => stopped.push([key, r]));
    expect(stopped).toEqual([['a', run]]);
    expect(runs.running('a')).toBeUndefined();
    expect(runs.takeRerun('a')).toBeUndefined();
    expect(runs.lastRequest('a')).toEqual(request('last'));
    expect([...runs.tilesRead('a', 'f1')]).toEqual(['t1']);

    runs.start('a', true, (token) => ({ token }));
    runs.queueRerun('a', request('held'));
    runs.forgetAll();
    expect(runs.running('a')).toBeUndefined();
    expect(runs.takeRerun('a')).toBeUndefined();
    expect(runs.lastRequest('a')).toBeUndefined();
    expect(runs.tilesRead('a', 'f1').size).toBe(0);
  });
});
