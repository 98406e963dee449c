// Item-store benchmark: time of one add (with its undo snapshot and spatial-index update) in a
// store of 5,000 items, and heap growth of 200 snapshots. Run: bench/frontend/run-store-bench.sh
import { createItemStore, type ItemStore } from '../../frontend/src/engine/store';
import { createShapeFromDefaults, defaultPenDefaults, defaultShapeStyle, type Drawable, type PenStroke, type ShapeItem } from '../../frontend/src/engine/model';

const STORE_ITEMS = 5_000;
const TIMED_ADDS = 1_000;
const SNAPSHOTS = 200;

const gc = (globalThis as { gc?: () => void }).gc;

function shape(i: number): ShapeItem {
  return { ...createShapeFromDefaults(defaultShapeStyle, (i * 37) % 4000, (i * 91) % 3000, 80, 60), id: `drawable_${i + 1}_1700000000000`, zIndex: i + 1 };
}

function pen(i: number): PenStroke {
  const x = (i * 53) % 4000;
  const y = (i * 17) % 3000;
  const points = Array.from({ length: 12 }, (_, k) => ({ x: x + k * 4, y: y + (k % 3) * 5, pressure: 0.5, timestamp: 1_700_000_000_000 + k }));
  return { id: `drawable_${i + 1}_1700000000000`, type: 'pen', zIndex: i + 1, points, ...defaultPenDefaults, rotation: 0 };
}

/** Half shapes, half pen strokes. */
function filledStore(kind: 'editor' | 'whiteboard'): ItemStore {
  const store = createItemStore(kind, { afterEvent: (task) => task() });
  const items: Drawable[] = Array.from({ length: STORE_ITEMS }, (_, i) => (i % 2 ? pen(i) : shape(i)));
  store.loadWhiteboardData({
    shapes: items.filter((d): d is ShapeItem => d.type !== 'pen'),
    penStrokes: items.filter((d): d is PenStroke => d.type === 'pen'),
  });
  return store;
}

const newShape = (k: number) => createShapeFromDefaults(defaultShapeStyle, k % 4000, (k * 7) % 3000, 50, 50);

function percentile(sorted: number[], p: number): number {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

function timeAdds(kind: 'editor' | 'whiteboard'): string {
  const store = filledStore(kind);
  const times: number[] = [];
  for (let k = 0; k < TIMED_ADDS; k++) {
    const start = performance.now();
    store.addShape(newShape(k));
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const ms = (v: number) => `${(v * 1000).toFixed(1)} µs`;
  return `${kind}: add with snapshot in a store of ${STORE_ITEMS}+: median ${ms(percentile(times, 0.5))}, p95 ${ms(percentile(times, 0.95))}, max ${ms(times[times.length - 1])}`;
}

function heapUsed(): number {
  gc?.();
  gc?.();
  return process.memoryUsage().heapUsed;
}

/** Heap growth of SNAPSHOTS - 1 recorded steps, each made by `step`. */
function snapshotGrowth(kind: 'editor' | 'whiteboard', label: string, step: (store: ItemStore, k: number) => void): string {
  const store = filledStore(kind);
  const before = heapUsed();
  for (let k = 0; k < SNAPSHOTS - 1; k++) step(store, k);
  const after = heapUsed();
  const perStep = (after - before) / (SNAPSHOTS - 1);
  // Keeps the store alive across the second measurement.
  if (store.getState().shapes.length === 0) throw new Error('store lost its items');
  // What a copy of the changed list per snapshot would cost: one pointer per item of that list.
  const listCopy = (STORE_ITEMS / 2) * 8;
  return `${kind}: ${label}: ${(after - before) / 1024 | 0} KiB for ${SNAPSHOTS - 1} steps, ${perStep | 0} B/step (a copy of the changed list would be ≥ ${listCopy} B/step)`;
}

const shapeRecordBytes = (() => {
  const before = heapUsed();
  const keep = Array.from({ length: 10_000 }, (_, k) => ({ ...newShape(k), id: `drawable_${k}_1700000000000`, zIndex: k }));
  const size = (heapUsed() - before) / keep.length;
  if (keep.length === 0) throw new Error('unreachable');
  return `one new shape record with its id: about ${size | 0} B`;
})();

if (!gc) console.warn('run node with --expose-gc for the memory figures');
timeAdds('editor'); // warm-up: compiled code, not first-call interpretation, is measured
console.log(timeAdds('editor'));
console.log(timeAdds('whiteboard'));
console.log(shapeRecordBytes);
console.log(snapshotGrowth('editor', 'adds', (store, k) => store.addShape(newShape(k))));
console.log(snapshotGrowth('whiteboard', 'adds', (store, k) => store.addShape(newShape(k))));
console.log(
  snapshotGrowth('editor', 'moves of one existing shape', (store, k) => {
    const { shapes } = store.getState();
    store.updateShape(shapes[(k * 97) % shapes.length].id, { x: k }, 'record');
  }),
);
