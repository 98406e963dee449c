// Built paths per item id, valid while the id still holds the same record.
import type { Drawable } from '../model';
import type { RendererPerf } from './perf';

export class PathCache {
  private readonly entries = new Map<string, { item: Drawable; path: Path2D }>();

  getOrBuild(id: string, item: Drawable, build: () => Path2D | null, perf?: RendererPerf): Path2D | null {
    const entry = this.entries.get(id);
    if (entry && entry.item === item) {
      perf?.count('pathCacheHits');
      return entry.path;
    }
    perf?.count('pathCacheMisses');
    const path = build();
    if (path) this.entries.set(id, { item, path });
    else this.entries.delete(id);
    return path;
  }

  invalidate(id: string): void {
    this.entries.delete(id);
  }

  clear(): void {
    this.entries.clear();
  }

  get size(): number {
    return this.entries.size;
  }
}
