import type { Box } from '../geometry/rect';

/** Edge of a grid cell in item units. */
export const DEFAULT_CELL_SIZE = 256;

/**
 * A uniform grid over item space that narrows a press or a rectangle to the items whose boxes
 * are near it. An id sits in every cell its stored box touches and in no other.
 */
export class SpatialHash {
  readonly cellSize: number;
  readonly cells = new Map<string, Set<string>>();
  readonly byId = new Map<string, Box>();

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

  /** Ids whose stored box touches the rectangle (edges inclusive), each once, in cell-walk order. */
  query(r: Box): string[] {
    const seen = new Set<string>();
    const out: string[] = [];
    this.forEachCell(r, (key) => {
      const ids = this.cells.get(key);
      if (!ids) return;
      for (const id of ids) {
        if (seen.has(id)) continue;
        seen.add(id);
        const b = this.byId.get(id) as Box;
        if (b.x + b.width >= r.x && b.y + b.height >= r.y && b.x <= r.x + r.width && b.y <= r.y + r.height)
          out.push(id);
      }
    });
    return out;
  }

  queryPoint(x: number, y: number, radius = 0): string[] {
    return this.query({ x: x - radius, y: y - radius, width: 2 * radius, height: 2 * radius });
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
    this.forEachCell(bounds, (key) => {
      const ids = this.cells.get(key);
      if (!ids) return;
      ids.delete(id);
      if (ids.size === 0) this.cells.delete(key);
    });
  }
}
