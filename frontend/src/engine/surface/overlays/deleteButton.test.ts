import { describe, expect, it } from 'vitest';
import { deleteButtonPosition } from './deleteButton';

const id = (p: { x: number; y: number }) => p;

describe('delete button placement', () => {
  it.each([
    [
      { startX: 100, startY: 100, endX: 200, endY: 100 },
      { left: 44, top: 84 },
    ],
    [
      { startX: 100, startY: 100, endX: 105, endY: 100 },
      { left: 84, top: 44 },
    ],
    [
      { startX: 10, startY: 10, endX: 200, endY: 10 },
      { left: 4, top: -6 },
    ],
  ])('a line %j puts it at %j', (ends, expected) => {
    expect(deleteButtonPosition({ id: 'l', zIndex: 1, type: 'line', ...ends } as never, id)).toEqual(expected);
  });

  it('shapes get none', () => {
    expect(
      deleteButtonPosition({ id: 's', zIndex: 1, type: 'rectangle', x: 0, y: 0, width: 1, height: 1 } as never, id),
    ).toBeNull();
  });
});
