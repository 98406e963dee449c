// Drawing-engine benchmark, run in Chromium by run-engine-bench.mjs: point hit tests among
// 10,000 mixed items, one full draw of 1,000 mixed items on a 1920 x 1080 canvas, and adding an
// item (with its undo snapshot) to a store of 5,000 items. Every frame draws every item; records
// stay the same from frame to frame, as they do on screen while nothing is edited, so what the
// painters keep per record is reused (the first draw of new records is timed on its own).
import {
  allDrawables,
  createShapeFromDefaults,
  defaultShapeStyle,
  type ArrowStroke,
  type Drawable,
  type LineStroke,
  type ShapeItem,
} from '../../frontend/src/engine/model';
import { mixedScene, random } from './scene';
import { SpatialHash } from '../../frontend/src/engine/hit/spatialHash';
import { drawItem, getItemAtPoint, syncSpatialHash } from '../../frontend/src/engine/kinds';
import { beginPaint } from '../../frontend/src/engine/render/paintState';
import { createItemStore } from '../../frontend/src/engine/store/createItemStore';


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

interface FrameTimes {
  total: number[];
  /** Issuing the drawing calls. */
  calls: number[];
  /** Waiting for the canvas to rasterise them (the pixel read at the end). */
  raster: number[];
}

/**
 * Times `frames` frames of each way of drawing after a warm-up, taking turns frame by frame so
 * that a change in the machine's load hits all of them alike. Each frame clears the canvas,
 * draws every item and reads one pixel back, which makes the canvas finish its deferred drawing
 * inside the frame.
 */
function timeFrames(ctx: CanvasRenderingContext2D, draws: readonly (() => void)[], frames: number, warmUp = WARM_UP_FRAMES): FrameTimes[] {
  const out: FrameTimes[] = draws.map(() => ({ total: [], calls: [], raster: [] }));
  for (let i = 0; i < warmUp + frames; i++) {
    draws.forEach((draw, k) => {
      const start = performance.now();
      ctx.setTransform(1, 0, 0, 1, 0, 0);
      ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
      draw();
      const issued = performance.now();
      ctx.getImageData(0, 0, 1, 1);
      const done = performance.now();
      if (i < warmUp) return;
      out[k].total.push(done - start);
      out[k].calls.push(issued - start);
      out[k].raster.push(done - issued);
    });
  }
  return out;
}

const WARM_UP_FRAMES = 10;
const TIMED_FRAMES = 60;
const COLD_FRAMES = 5;

const describeFrames = (t: FrameTimes) =>
  `median ${median(t.total).toFixed(2)} ms per frame (calls ${median(t.calls).toFixed(2)} + raster ${median(t.raster).toFixed(2)}), max ${Math.max(...t.total).toFixed(2)} ms`;

/** Draws the items as the render engine does: one paint state for the whole frame. */
function drawFrame(ctx: CanvasRenderingContext2D, items: readonly Drawable[]): void {
  const state = beginPaint(ctx);
  const options = { state };
  for (const item of items) drawItem(ctx, item, options);
  state.end();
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
  // Also items drawn one by one, each keeping its own state, as a caller without a frame would.
  const [framed, single] = timeFrames(ctx, [() => drawFrame(ctx, drawables), () => drawables.forEach((item) => drawItem(ctx, item))], TIMED_FRAMES);
  // Every record new: paths, paints and text layouts are all made during the frame.
  const coldTimes: number[] = [];
  for (let i = 0; i < COLD_FRAMES; i++) {
    const fresh = allDrawables(mixedScene(1_000, 1_800, 1_000));
    coldTimes.push(timeFrames(ctx, [() => drawFrame(ctx, fresh)], 1, 0)[0].total[0]);
  }
  const cold = median(coldTimes);
  canvas.remove();
  const kind = cpuBacked ? 'canvas in main memory' : 'default canvas';
  return [
    `draw 1,000 mixed items on 1920x1080 (${kind}): ${describeFrames(framed)}`,
    `  item by item, no shared state (frames taken in turns with the above): ${describeFrames(single)}`,
    `  first draw of new records: median ${cold.toFixed(2)} ms of ${COLD_FRAMES} new scenes`,
  ].join('\n');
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

/** Frame time per item kind, each kind drawn alone (the kinds' sum exceeds a mixed frame a little). */
function kindProfile(): string {
  const drawables = allDrawables(mixedScene(1_000, 1_800, 1_000));
  const canvas = document.getElementById('scene') as HTMLCanvasElement;
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D;
  const groups = new Map<string, Drawable[]>();
  for (const d of drawables) {
    const key =
      d.type === 'arrow'
        ? `arrow-${(d as ArrowStroke).opacity}-${(d as ArrowStroke).routeType ?? 'straight'}`
        : d.type === 'line'
          ? `line-${(d as LineStroke).style}`
          : d.type === 'text' || d.type === 'pen'
            ? d.type
            : `shape${(d as ShapeItem).rotation ? '-turned' : ''}${(d as ShapeItem).text ? '+text' : ''}`;
    groups.set(key, [...(groups.get(key) ?? []), d]);
  }
  const out: string[] = [];
  for (const [key, items] of [...groups].sort(([a], [b]) => a.localeCompare(b))) {
    const [t] = timeFrames(ctx, [() => drawFrame(ctx, items)], 20);
    out.push(`${key} x${items.length}: ${median(t.total).toFixed(2)} ms (calls ${median(t.calls).toFixed(2)} + raster ${median(t.raster).toFixed(2)})`);
  }
  const [clear] = timeFrames(ctx, [() => {}], 20);
  out.push(`clear only: ${median(clear.total).toFixed(2)} ms`);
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
