import { describe, expect, it } from 'vitest';
import { heardPoints } from './useFrozenSelection';

const at = (x: number, y: number) => ({ clientX: x, clientY: y });

describe('heardPoints', () => {
  it.each([
    [
      'a move that stands for a stretch of the way',
      [at(1, 2), at(5, 6), at(9, 9)],
      [
        [1, 2],
        [5, 6],
        [9, 9],
      ],
    ],
    ['a move with no positions kept', [], [[9, 9]]],
    ['a mouse event, which keeps none', null, [[9, 9]]],
  ])('gives every position of %s', (_name, coalesced, want) => {
    const event = { ...at(9, 9), ...(coalesced ? { getCoalescedEvents: () => coalesced } : {}) };
    expect(heardPoints(event as unknown as MouseEvent).map((p) => [p.x, p.y])).toEqual(want);
  });
});
