import { describe, expect, it } from 'vitest';
import { LARGE_ITEM_CELLS, SpatialHash } from './spatialHash';

const box = (x: number, y: number, width: number, height: number) => ({ x, y, width, height });

describe('SpatialHash', () => {
  it('refuses a cell size of 0 or less', () => {
    expect(() => new SpatialHash(0)).toThrow('cellSize must be positive');
    expect(() => new SpatialHash(-5)).toThrow('cellSize must be positive');
  });

  it('puts bounds ending on a cell border in the cells on both sides', () => {
    const hash = new SpatialHash();
    hash.insert('a', box(0, 0, 256, 10));
    expect([...hash.cells.keys()].sort()).toEqual(['0,0', '1,0']);
  });

  it('uses floor for negative coordinates', () => {
    const hash = new SpatialHash();
    hash.insert('a', box(-1, -1, 0, 0));
    expect([...hash.cells.keys()]).toEqual(['-1,-1']);
    hash.insert('b', box(-300, 10, 50, 0));
    expect(hash.cells.has('-2,0')).toBe(true);
    expect(hash.queryPoint(-1, -1)).toEqual(['a']);
  });

  it('moves an id that is inserted again and drops emptied cells', () => {
    const hash = new SpatialHash();
    hash.insert('a', box(10, 10, 10, 10));
    hash.insert('a', box(600, 600, 10, 10));
    expect(hash.size).toBe(1);
    expect([...hash.cells.keys()]).toEqual(['2,2']);
    expect(hash.queryPoint(15, 15)).toEqual([]);
    expect(hash.queryPoint(605, 605)).toEqual(['a']);
  });

  it('leaves cells alone on an update with identical bounds and ignores unknown removals', () => {
    const hash = new SpatialHash();
    hash.insert('a', box(10, 10, 10, 10));
    const cellSet = hash.cells.get('0,0');
    hash.update('a', box(10, 10, 10, 10));
    expect(hash.cells.get('0,0')).toBe(cellSet);
    hash.remove('nobody');
    expect(hash.size).toBe(1);
    hash.update('b', box(0, 0, 1, 1));
    expect(hash.has('b')).toBe(true);
    hash.remove('a');
    hash.remove('b');
    expect(hash.cells.size).toBe(0);
  });

  it('queries with inclusive edges, each id once, in cell-walk order', () => {
    const hash = new SpatialHash(100);
    hash.insert('wide', box(0, 0, 250, 10));
    hash.insert('right', box(150, 0, 10, 10));
    hash.insert('below', box(0, 150, 10, 10));
    expect(hash.query(box(0, 0, 300, 300))).toEqual(['wide', 'right', 'below']);
    // Touching edges count; one unit away does not.
    expect(hash.query(box(160, 10, 5, 5))).toEqual(['wide', 'right']);
    expect(hash.query(box(161, 10, 5, 5))).toEqual(['wide']);
    expect(hash.query(box(161, 11, 5, 5))).toEqual([]);
    expect(hash.queryPoint(5, 165, 5)).toEqual(['below']);
  });

  it('touches at most four cells for a press with a 10-unit tolerance', () => {
    const hash = new SpatialHash();
    const visited: string[] = [];
    hash.forEachCell({ x: 250, y: 250, width: 20, height: 20 }, (k) => visited.push(k));
    expect(visited).toEqual(['0,0', '1,0', '0,1', '1,1']);
  });

  it('clears both maps', () => {
    const hash = new SpatialHash();
    hash.insert('a', box(0, 0, 1, 1));
    hash.clear();
    expect(hash.size).toBe(0);
    expect(hash.cells.size).toBe(0);
  });

  it.each([
    { name: 'a 1e6 x 1e6 rectangle', bounds: box(0, 0, 1e6, 1e6) },
    { name: 'a 1e7 x 1e7 rectangle', bounds: box(-5e6, -5e6, 1e7, 1e7) },
    { name: 'a thin line 1e9 long', bounds: box(-5e8, 0, 1e9, 2) },
    { name: 'a box of infinite width', bounds: box(0, 0, Infinity, 10) },
  ])('keeps $name in the large list, found by every query that touches it', ({ bounds }) => {
    const hash = new SpatialHash();
    const started = performance.now();
    hash.insert('big', bounds);
    hash.insert('small', box(5, 0, 10, 10));
    expect(performance.now() - started).toBeLessThan(100);
    expect(hash.cells.size).toBe(1);
    expect([...hash.large]).toEqual(['big']);
    expect(hash.queryPoint(10, 1).sort()).toEqual(['big', 'small']);
    expect(hash.queryPoint(bounds.x - 1000, bounds.y - 1000)).toEqual([]);
    hash.update('big', box(1000, 1000, 10, 10));
    expect(hash.large.size).toBe(0);
    expect(hash.queryPoint(1005, 1005)).toEqual(['big']);
    hash.update('big', bounds);
    hash.remove('big');
    expect(hash.large.size).toBe(0);
    expect(hash.queryPoint(10, 1)).toEqual(['small']);
  });

  it('grids a box of up to the large-item limit of cells', () => {
    const hash = new SpatialHash(1);
    const side = Math.floor(Math.sqrt(LARGE_ITEM_CELLS));
    hash.insert('a', box(0, 0, side - 1, side - 1));
    expect(hash.cells.size).toBe(side * side);
    expect(hash.large.size).toBe(0);
    hash.insert('a', box(0, 0, side, side));
    expect(hash.large.size).toBe(1);
    expect(hash.cells.size).toBe(0);
  });

  it('answers a query spanning millions of empty cells from the occupied ones', () => {
    const hash = new SpatialHash();
    hash.insert('a', box(10, 10, 10, 10));
    hash.insert('b', box(5000, 5000, 10, 10));
    const started = performance.now();
    expect(hash.query(box(-1e7, -1e7, 2e7, 2e7)).sort()).toEqual(['a', 'b']);
    expect(hash.query(box(-1e7, -1e7, 1e7, 1e7))).toEqual([]);
    expect(performance.now() - started).toBeLessThan(100);
  });
});
