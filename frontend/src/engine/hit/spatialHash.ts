import type { Box } from '../geometry/rect';

/** Edge of a grid cell in item units. */
export const DEFAULT_CELL_SIZE = 256;

/** A box touching more cells than this is kept out of the grid. A loaded 1e6-unit rectangle
 *  would otherwise fill some fifteen million cells; a few such items are cheaper to test on
 *  every query than to spread. */
export const LARGE_ITEM_CELLS = 400;

/**
 * A uniform grid over item space that narrows a press or a rectangle to the items whose boxes
 * are near it. An id sits in every cell its stored box touches and in no other, unless the box
 * is large (or not finite): then it sits in `large` alone, which every query tests.
 */
export class SpatialHash {
  readonly cellSize: number;
  readonly cells = new Map<string, Set<string>>();
  readonly byId = new Map<string, Box>();
  readonly large = new Set<string>();

  constructor(cellSize: number = DEFAULT_CELL_SIZE) {
    if (!(cellSize > 0)) throw new Error('cellSize must be positive');
    this.cellSize = cellSize;
  }

  get size(): number {
    return this.byId.size;
  }

  has(id: string): boolean {
    return this.byId.has(id);
  }

  getBounds(id: string): Box | undefined {
    return this.byId.get(id);
  }

  clear(): void {
    this.cells.clear();
    this.byId.clear();
    this.large.clear();
  }

  insert(id: string, bounds: Box): void {
    const old = this.byId.get(id);
    if (old) this.removeFromCells(id, old);
    const stored = { x: bounds.x, y: bounds.y, width: bounds.width, height: bounds.height };
    this.byId.set(id, stored);
    this.addToCells(id, stored);
  }

  remove(id: string): void {
    const old = this.byId.get(id);
    if (!old) return;
    this.removeFromCells(id, old);
    this.byId.delete(id);
  }

  update(id: string, bounds: Box): void {
    const old = this.byId.get(id);
    if (old && old.x === bounds.x && old.y === bounds.y && old.width === bounds.width && old.height === bounds.height)
      return;
    this.insert(id, bounds);
  }

  /** Ids whose stored box touches the rectangle (edges inclusive), each once: the gridded ones in
   *  cell-walk order, then the large ones. A rectangle spanning more cells than are occupied (a
   *  view zoomed far out) walks the occupied cells instead of the empty ones. */
  query(r: Box): string[] {
    const seen = new Set<string>();
    const out: string[] = [];
    const touches = (b: Box) =>
      b.x + b.width >= r.x && b.y + b.height >= r.y && b.x <= r.x + r.width && b.y <= r.y + r.height;
    const take = (ids: Iterable<string>) => {
      for (const id of ids) {
        if (seen.has(id)) continue;
        seen.add(id);
        if (touches(this.byId.get(id) as Box)) out.push(id);
      }
    };
    const span = this.cellSpan(r);
    if (span <= this.cells.size) {
      this.forEachCell(r, (key) => {
        const ids = this.cells.get(key);
        if (ids) take(ids);
      });
    } else if (span !== 0) {
      for (const ids of this.cells.values()) take(ids);
    }
    take(this.large);
    return out;
  }

  queryPoint(x: number, y: number, radius = 0): string[] {
    return this.query({ x: x - radius, y: y - radius, width: 2 * radius, height: 2 * radius });
  }

  /** How many cells a box touches; Infinity when an edge is not finite, 0 for an inverted box. */
  cellSpan(bounds: Box): number {
    const s = this.cellSize;
    const x0 = Math.floor(bounds.x / s);
    const x1 = Math.floor((bounds.x + bounds.width) / s);
    const y0 = Math.floor(bounds.y / s);
    const y1 = Math.floor((bounds.y + bounds.height) / s);
    if (![x0, x1, y0, y1].every(Number.isFinite)) return Infinity;
    return Math.max(0, x1 - x0 + 1) * Math.max(0, y1 - y0 + 1);
  }

  /** Visits the keys of the cells a box touches, row by row, columns left to right. */
  forEachCell(bounds: Box, visit: (key: string) => void): void {
    const s = this.cellSize;
    const x0 = Math.floor(bounds.x / s);
    const x1 = Math.floor((bounds.x + bounds.width) / s);
    const y0 = Math.floor(bounds.y / s);
    const y1 = Math.floor((bounds.y + bounds.height) / s);
    if (![x0, x1, y0, y1].every(Number.isFinite)) return;
    for (let cy = y0; cy <= y1; cy++) {
      for (let cx = x0; cx <= x1; cx++) visit(`${cx},${cy}`);
    }
  }

  addToCells(id: string, bounds: Box): void {
    if (this.cellSpan(bounds) > LARGE_ITEM_CELLS) {
      this.large.add(id);
      return;
    }
    this.forEachCell(bounds, (key) => {
      let ids = this.cells.get(key);
      if (!ids) {
        ids = new Set();
        this.cells.set(key, ids);
      }
      ids.add(id);
    });
  }

  removeFromCells(id: string, bounds: Box): void {
    if (this.large.delete(id)) return;
    this.forEachCell(bounds, (key) => {
      const ids = this.cells.get(key);
      if (!ids) return;
      ids.delete(id);
      if (ids.size === 0) this.cells.delete(key);
    });
  }
}
