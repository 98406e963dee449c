import { describe, expect, it } from 'vitest';
import { shapeAt } from '../model/testing';
import { ManualClock } from '../surface/driver';
import {
  ArrowKeyState,
  cycleItem,
  getMovePatch,
  getZoomKeyAction,
  isEditableTarget,
  lockToDominantAxis,
} from './keyboardShortcuts';
import { nudgeKeyDown, NudgeRegistry, type Nudge } from './nudge';
import { NudgeBurst } from './nudgeBurst';

describe('key classification', () => {
  it.each([
    [{ key: '+', ctrlKey: true, shiftKey: true }, 'in'],
    [{ key: '=', code: 'Equal', metaKey: true }, 'in'],
    [{ key: '+', ctrlKey: true, altKey: true }, null],
    [{ key: '0' }, null],
    [{ key: '_', ctrlKey: true }, 'out'],
    [{ key: 'x', code: 'Numpad0', ctrlKey: true }, 'reset'],
  ])('getZoomKeyAction(%j) is %s', (event, action) => {
    expect(getZoomKeyAction(event)).toBe(action);
  });

  it('cycleItem wraps forward from the last and starts backward from the last', () => {
    expect(cycleItem(['a', 'b', 'c'], 'c', 'forward')).toBe('a');
    expect(cycleItem(['a', 'b', 'c'], null, 'backward')).toBe('c');
    expect(cycleItem(['a', 'b', 'c'], 'z', 'forward')).toBe('a');
    expect(cycleItem([], null, 'forward')).toBeNull();
  });

  it('getMovePatch moves the fields of each kind and leaves links alone', () => {
    expect(getMovePatch(shapeAt('s', 1, { x: 1, y: 2 }), 8, -8)).toEqual({ x: 9, y: -6 });
    expect(
      getMovePatch(
        { id: 'a', zIndex: 1, type: 'arrow', startX: 0, startY: 0, endX: 10, endY: 0, targetShapeId: 's' } as never,
        8,
        0,
      ),
    ).toEqual({ startX: 8, startY: 0, endX: 18, endY: 0 });
    expect(getMovePatch({ id: 'p', zIndex: 1, type: 'pen' } as never, 1, 1)).toBeNull();
    expect(lockToDominantAxis(3, -3)).toEqual({ dx: 3, dy: 0 });
  });

  it('editable targets are inputs, text areas, selects and content-editable elements', () => {
    const el = (tagName: string, extra = {}) =>
      ({ tagName, getAttribute: () => null, ...extra }) as unknown as EventTarget;
    expect(
      [el('INPUT'), el('textarea'), el('SELECT'), el('DIV', { isContentEditable: true })].every(isEditableTarget),
    ).toBe(true);
    expect(isEditableTarget(el('CANVAS'))).toBe(false);
  });
});

describe('arrow-key state', () => {
  const setup = () => {
    const clock = new ManualClock();
    return { clock, keys: new ArrowKeyState(clock) };
  };

  it('holding Right then pressing Down moves right, then diagonally', () => {
    const { clock, keys } = setup();
    keys.press('ArrowRight');
    expect(keys.delta(8)).toEqual({ dx: 8, dy: 0 });
    clock.advance(600);
    keys.press('ArrowRight');
    expect(keys.delta(8)).toEqual({ dx: 8, dy: 0 });
    keys.press('ArrowDown');
    expect(keys.delta(40)).toEqual({ dx: 40, dy: 40 });
  });

  it('Up and Left pressed 200 ms apart stay diagonal after Up is let go, while Left repeats', () => {
    const { clock, keys } = setup();
    keys.press('ArrowUp');
    clock.advance(200);
    keys.press('ArrowLeft');
    keys.scheduleRelease('ArrowUp');
    clock.advance(30);
    keys.press('ArrowLeft');
    expect(keys.delta(8)).toEqual({ dx: -8, dy: -8 });
    clock.advance(600);
    keys.press('ArrowLeft');
    expect(keys.delta(8)).toEqual({ dx: -8, dy: -8 });
  });

  it('Up and Down together give no vertical movement; everything is forgotten once released', () => {
    const { clock, keys } = setup();
    keys.press('ArrowUp');
    clock.advance(600);
    keys.press('ArrowDown');
    clock.advance(600);
    expect(keys.delta(8)).toEqual({ dx: 0, dy: 0 });
    keys.scheduleRelease('ArrowUp');
    keys.scheduleRelease('ArrowDown');
    clock.advance(500);
    expect(keys.anyHeld).toBe(false);
  });
});

describe('nudge bursts', () => {
  it('record one step when the keys are let go, or when the window passes', () => {
    const clock = new ManualClock();
    let steps = 0;
    const burst = new NudgeBurst(() => steps++, clock);
    burst.keyDown({ key: 'ArrowRight' });
    for (let i = 0; i < 30; i++) {
      burst.moved();
      clock.advance(33);
    }
    expect(steps).toBe(0);
    burst.keyUp({ key: 'ArrowRight' });
    expect(steps).toBe(1);
    burst.moved();
    clock.advance(499);
    expect(steps).toBe(1);
    clock.advance(1);
    expect(steps).toBe(2);
    burst.end();
    expect(steps).toBe(2);
  });
});

describe('nudge key-downs', () => {
  const event = (key: string, extra: Record<string, unknown> = {}) => {
    const seen = { prevented: false, stopped: false, stoppedNow: false };
    return {
      seen,
      e: {
        key,
        target: null,
        ...extra,
        preventDefault: () => (seen.prevented = true),
        stopPropagation: () => (seen.stopped = true),
        stopImmediatePropagation: () => (seen.stoppedNow = true),
      },
    };
  };
  const input = { tagName: 'INPUT', getAttribute: () => null } as unknown as EventTarget;

  it.each([
    ['ArrowLeft', {}, true, { dx: -8, dy: 0, shiftKey: false }],
    ['x', { code: 'ArrowUp', shiftKey: true }, true, { dx: 0, dy: -40, shiftKey: true }],
    ['ArrowLeft', { altKey: true }, true, null],
    ['ArrowLeft', { ctrlKey: true }, true, null],
    ['ArrowLeft', { metaKey: true }, true, null],
    ['ArrowLeft', { target: input }, true, null],
    ['Enter', {}, true, null],
    // A handler that moved nothing leaves the key to the page.
    ['ArrowLeft', {}, false, { dx: -8, dy: 0, shiftKey: false }],
  ])('%s %j (handler answers %s) calls it with %j', (key, extra, answer, expected) => {
    const calls: Nudge[] = [];
    const { e, seen } = event(key, extra);
    const taken = nudgeKeyDown(e, (n) => (calls.push(n), answer), new ArrowKeyState(new ManualClock()));
    expect(calls).toEqual(expected ? [expected] : []);
    expect(taken).toBe(!!expected && answer);
    expect(seen).toEqual({ prevented: taken, stopped: taken, stoppedNow: taken });
  });

  it('the latest registration is active; when it goes the latest remaining one takes over', () => {
    const clock = new ManualClock();
    const keys = new ArrowKeyState(clock);
    let listening = 0;
    const registry = new NudgeRegistry(() => {
      listening += 1;
      return () => (listening -= 1);
    }, keys);
    const called: string[] = [];
    const handler = (name: string) => () => (called.push(name), true);
    const releaseA = registry.register(handler('a'));
    const releaseB = registry.register(handler('b'));
    const releaseC = registry.register(handler('c'));
    expect(listening).toBe(1);
    releaseC();
    releaseC();
    registry.active?.({ dx: 8, dy: 0, shiftKey: false });
    releaseA();
    registry.active?.({ dx: 8, dy: 0, shiftKey: false });
    expect(called).toEqual(['b', 'b']);
    expect(registry.count).toBe(1);
    keys.press('ArrowUp');
    releaseB();
    expect([registry.active, registry.count, listening, keys.anyHeld]).toEqual([null, 0, 0, false]);
  });
});
