import { describe, expect, it } from 'vitest';
import { holdsSameItems, restoreList, storeList, unsharedSlots } from './chunkedList';

const items = (n: number, tag = 'i') => Array.from({ length: n }, (_, k) => ({ id: `${tag}${k}` }));

describe('snapshot list storage', () => {
  const base = items(5000);
  const stored = storeList(base);

  it.each([
    { edit: 'append', change: (list: typeof base) => [...list, { id: 'new' }] },
    { edit: 'update in place', change: (list: typeof base) => list.map((x, k) => (k === 2500 ? { ...x } : x)) },
    { edit: 'delete in the middle', change: (list: typeof base) => list.filter((_, k) => k !== 1234) },
    { edit: 'insert at the front', change: (list: typeof base) => [{ id: 'first' }, ...list] },
  ])('after one $edit only a chunk and the chunk directory are new', ({ change }) => {
    const next = change(base);
    const nextStored = storeList(next, stored);
    expect(restoreList(nextStored)).toEqual(next);
    expect(unsharedSlots(nextStored, stored)).toBeLessThan(5000 / 64 + 2 * 64);
  });

  it('a long run of appends keeps chunks full instead of piling up one-item chunks', () => {
    let list = base;
    let current = stored;
    for (let k = 0; k < 200; k++) {
      list = [...list, { id: `a${k}` }];
      current = storeList(list, current);
    }
    expect(current.chunks.length).toBeLessThan(Math.ceil(5200 / 64) + 2);
  });

  it('an unchanged list costs nothing and a restored list is recognised', () => {
    expect(storeList(base, stored)).toBe(stored);
    const restored = restoreList(stored);
    expect(restored).not.toBe(base);
    expect(storeList(restored)).toBe(stored);
    expect(holdsSameItems(stored, [...base])).toBe(true);
    expect(holdsSameItems(stored, base.slice(1))).toBe(false);
    expect(
      holdsSameItems(
        stored,
        base.map((x, k) => (k === 10 ? { ...x } : x)),
      ),
    ).toBe(false);
  });
});
