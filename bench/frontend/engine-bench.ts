// Drawing-engine benchmark, run in Chromium by run-engine-bench.mjs: point hit tests among
// 10,000 mixed items, one full draw of 1,000 mixed items on a 1920 x 1080 canvas, and adding an
// item (with its undo snapshot) to a store of 5,000 items.
import { allDrawables, createShapeFromDefaults, defaultShapeStyle, type ArrowStroke, type Drawable, type ItemLists, type LineStroke, type PenStroke, type ShapeItem, type TextItem } from '../../frontend/src/engine/model';
import { SpatialHash } from '../../frontend/src/engine/hit/spatialHash';
import { syncSpatialHash } from '../../frontend/src/engine/hit/indexBounds';
import { getItemAtPoint } from '../../frontend/src/engine/hit/itemAtPoint';
import { drawItem } from '../../frontend/src/engine/render/drawItem';
import { createItemStore } from '../../frontend/src/engine/store/createItemStore';

/** A fixed-seed generator so every run measures the same scene. */
function random(seed: number): () => number {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 2 ** 32;
  };
}

const SHAPE_KINDS = ['rectangle', 'circle', 'triangle', 'polygon', 'diamond', 'rounded-rectangle'];

/** Items of every drawn kind spread over a world of the given size. */
function mixedScene(count: number, worldWidth: number, worldHeight: number): ItemLists {
  const rnd = random(7);
  const lists: ItemLists = { shapes: [], penStrokes: [], highlighterStrokes: [], lineStrokes: [], arrowStrokes: [], textItems: [], whiteboardImages: [], effectRegions: [] };
  const shapes: ShapeItem[] = [];
  const pens: PenStroke[] = [];
  const lines: LineStroke[] = [];
  const arrows: ArrowStroke[] = [];
  const texts: TextItem[] = [];
  for (let i = 0; i < count; i++) {
    const x = rnd() * worldWidth;
    const y = rnd() * worldHeight;
    const id = `drawable_${i + 1}_1700000000000`;
    const zIndex = i + 1;
    switch (i % 5) {
      case 0:
        shapes.push({
          ...createShapeFromDefaults(defaultShapeStyle, x, y, 40 + rnd() * 120, 30 + rnd() * 90),
          type: SHAPE_KINDS[i % SHAPE_KINDS.length],
          rotation: i % 3 === 0 ? rnd() * 90 : 0,
          text: i % 4 === 0 ? 'Label text' : undefined,
          id,
          zIndex,
        });
        break;
      case 1: {
        const points = Array.from({ length: 24 }, (_, k) => ({ x: x + k * 4, y: y + Math.sin(k / 3) * 15, pressure: 0.5, timestamp: k }));
        pens.push({ id, zIndex, type: 'pen', points, color: '#359E92', width: 4, opacity: 100, smoothing: 50, rotation: 0 });
        break;
      }
      case 2:
        lines.push({ id, zIndex, type: 'line', startX: x, startY: y, endX: x + 80 + rnd() * 60, endY: y + rnd() * 60, style: i % 2 ? 'dashed' : 'solid', width: 4, color: '#359E92', opacity: 100 });
        break;
      case 3:
        arrows.push({
          id,
          zIndex,
          type: 'arrow',
          startX: x,
          startY: y,
          endX: x + 60 + rnd() * 100,
          endY: y + rnd() * 80,
          style: 'solid',
          headType: 'standard',
          width: 4,
          color: '#1F1F20',
          opacity: i % 4 === 3 ? 50 : 100,
          routeType: i % 2 ? 'elbow' : undefined,
          sourcePort: i % 2 ? 'e' : undefined,
          targetPort: i % 2 ? 'w' : undefined,
        });
        break;
      default:
        texts.push({ id, zIndex, type: 'text', text: i % 2 ? 'Note' : 'Two\nlines', x, y, fontFamily: 'sans-serif', fontSize: 18, color: '#000000', opacity: 100, rotation: 0 });
    }
  }
  return { ...lists, shapes, penStrokes: pens, lineStrokes: lines, arrowStrokes: arrows, textItems: texts };
}

const median = (values: number[]) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

/** Timers in a page are coarse, so quick operations are timed in batches and divided. */
function timeBatches(batches: number, perBatch: number, run: (k: number) => void): number[] {
  const out: number[] = [];
  let k = 0;
  for (let b = 0; b < batches; b++) {
    const start = performance.now();
    for (let i = 0; i < perBatch; i++) run(k++);
    out.push((performance.now() - start) / perBatch);
  }
  return out;
}

function hitBench(): string {
  const drawables = allDrawables(mixedScene(10_000, 8_000, 8_000));
  const index = new SpatialHash();
  syncSpatialHash(index, drawables);
  const rnd = random(11);
  const points = Array.from({ length: 20_000 }, () => ({ x: rnd() * 8_000, y: rnd() * 8_000 }));
  let hits = 0;
  const query = (k: number) => {
    const p = points[k % points.length];
    if (getItemAtPoint(p.x, p.y, { drawables, index, viewScale: 1, tool: 'select', surface: 'whiteboard' })) hits++;
  };
  timeBatches(5, 200, query);
  const times = timeBatches(100, 200, query);
  return `hit test among 10,000 mixed items: median ${(median(times) * 1000).toFixed(2)} µs per press (${hits} hits)`;
}

/**
 * Chromium started with --disable-gpu rasterises a default 2D canvas through its software GL,
 * whose per-frame cost differs from a canvas kept in main memory; both are measured.
 */
function drawBench(cpuBacked: boolean): string {
  const drawables = allDrawables(mixedScene(1_000, 1_800, 1_000));
  const canvas = document.createElement('canvas');
  canvas.width = 1920;
  canvas.height = 1080;
  document.body.appendChild(canvas);
  const ctx = canvas.getContext('2d', cpuBacked ? { willReadFrequently: true } : undefined) as CanvasRenderingContext2D;
  const frame = () => {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, canvas.width, canvas.height);
    for (const item of drawables) drawItem(ctx, item);
    // Reading a pixel makes the canvas finish its deferred drawing inside the timed frame.
    ctx.getImageData(0, 0, 1, 1);
  };
  for (let i = 0; i < 5; i++) frame();
  const times: number[] = [];
  for (let i = 0; i < 40; i++) {
    const start = performance.now();
    frame();
    times.push(performance.now() - start);
  }
  const first = allDrawables(mixedScene(1_000, 1_800, 1_000));
  const coldStart = performance.now();
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  for (const item of first) drawItem(ctx, item);
  ctx.getImageData(0, 0, 1, 1);
  const cold = performance.now() - coldStart;
  canvas.remove();
  return `draw 1,000 mixed items on 1920x1080 (${cpuBacked ? 'canvas in main memory' : 'default canvas'}): median ${median(times).toFixed(2)} ms per frame, max ${Math.max(...times).toFixed(2)} ms; first draw of new records ${cold.toFixed(2)} ms`;
}

function storeBench(): string {
  const results: string[] = [];
  for (const kind of ['editor', 'whiteboard'] as const) {
    const store = createItemStore(kind, { afterEvent: (task) => task() });
    const scene = mixedScene(5_000, 4_000, 3_000);
    store.loadWhiteboardData({ shapes: scene.shapes, penStrokes: scene.penStrokes, lineStrokes: scene.lineStrokes, arrowStrokes: scene.arrowStrokes, textItems: scene.textItems });
    const add = (k: number) => {
      store.addShape(createShapeFromDefaults(defaultShapeStyle, k % 4_000, (k * 7) % 3_000, 50, 50));
    };
    const times = timeBatches(50, 20, add);
    results.push(`${kind} store: add an item with its undo snapshot to 5,000 items: median ${(median(times) * 1000).toFixed(1)} µs`);
  }
  return results.join('\n');
}

declare global {
  interface Window {
    __ready: boolean;
    runEngineBench: () => string[];
  }
}

function kindProfile(): string {
  const drawables = allDrawables(mixedScene(1_000, 1_800, 1_000));
  const canvas = document.getElementById('scene') as HTMLCanvasElement;
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D;
  const groups = new Map<string, Drawable[]>();
  for (const d of drawables) {
    const key = d.type === 'arrow' ? `arrow-${(d as ArrowStroke).opacity}-${(d as ArrowStroke).routeType ?? 'straight'}` : d.type === 'text' || d.type === 'pen' || d.type === 'line' ? d.type : (d as ShapeItem).text ? 'shape+text' : 'shape';
    groups.set(key, [...(groups.get(key) ?? []), d]);
  }
  const out: string[] = [];
  for (const [key, items] of groups) {
    for (let i = 0; i < 3; i++) { for (const it of items) drawItem(ctx, it); ctx.getImageData(0, 0, 1, 1); }
    const t = performance.now();
    for (let i = 0; i < 10; i++) { ctx.clearRect(0, 0, 1920, 1080); for (const it of items) drawItem(ctx, it); ctx.getImageData(0, 0, 1, 1); }
    out.push(`${key} x${items.length}: ${((performance.now() - t) / 10).toFixed(2)} ms`);
  }
  const t = performance.now();
  for (let i = 0; i < 10; i++) { ctx.clearRect(0, 0, 1920, 1080); ctx.getImageData(0, 0, 1, 1); }
  out.push(`clear only: ${((performance.now() - t) / 10).toFixed(2)} ms`);
  return out.join('\n');
}

window.runEngineBench = () => {
  if (location.hash === '#profile') return [kindProfile()];
  const out: string[] = [];
  for (const bench of [hitBench, () => drawBench(false), () => drawBench(true), storeBench]) {
    try {
      out.push(bench());
    } catch (e) {
      out.push(`${bench.name} failed: ${(e as Error).message}`);
    }
  }
  return out;
};
window.__ready = true;
export type { Drawable };
