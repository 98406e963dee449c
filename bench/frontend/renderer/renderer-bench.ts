// The render engine on the whiteboard's path: 2,000 mixed items on a 1920 x 1080 canvas with a
// camera. Frames run when the engine asks for them (a hand-cranked frame for the timed parts, the
// display frame for the pointer test); each timed frame ends by reading one pixel back, so the
// raster work is in the figure and not left to the next frame.
import { allDrawables, type Drawable, type HighlighterStroke, type ShapeItem } from '../../../frontend/src/engine/model';
import { CanvasRenderer, ManualFrames, type RenderState, type ViewTransform } from '../../../frontend/src/engine/renderer';
import { mixedScene, random } from '../scene';
import { exposeBench } from '../pageHost';

const ITEMS = 2_000;
const WIDTH = 1920;
const HEIGHT = 1080;
const FRAMES = 40;

function scene(): Drawable[] {
  const lists = mixedScene(ITEMS - 200, WIDTH, HEIGHT);
  const rnd = random(3);
  const extra: Drawable[] = [];
  for (let i = 0; i < 200; i++) {
    const id = `extra_${i}`;
    const zIndex = ITEMS + i;
    const x = rnd() * WIDTH;
    const y = rnd() * HEIGHT;
    if (i % 2 === 0) {
      const points = Array.from({ length: 16 }, (_, k) => ({ x: x + k * 6, y: y + Math.cos(k / 2) * 10, pressure: 0.5, timestamp: k }));
      extra.push({ id, zIndex, type: 'highlighter', points, color: '#FFD000', width: 14, opacity: 40, tipStyle: 'round' } as HighlighterStroke);
    } else {
      extra.push({
        id,
        zIndex,
        type: 'callout',
        x,
        y,
        width: 36,
        height: 36,
        rotation: 0,
        fill: { type: 'solid', color: 'transparent' },
        opacity: 100,
        border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'solid', color: 'transparent' } },
        calloutMode: 'number',
        calloutNumber: i,
      } as ShapeItem);
    }
  }
  return [...allDrawables(lists), ...extra];
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs: number[]) => `median ${median(xs).toFixed(1)} ms, max ${Math.max(...xs).toFixed(1)} ms`;

function rig() {
  const crank = new ManualFrames();
  const engine = new CanvasRenderer({ requestFrame: crank.request, cancelFrame: crank.cancel, deviceRatio: () => 1 });
  const canvas = document.getElementById('scene') as HTMLCanvasElement;
  const interaction = document.getElementById('interaction') as HTMLCanvasElement;
  engine.attach(canvas);
  engine.attachDynamic(interaction);
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D;
  const frame = (state: RenderState) => {
    const t0 = performance.now();
    engine.markStaticDirty(state);
    crank.run();
    ctx.getImageData(0, 0, 1, 1);
    return performance.now() - t0;
  };
  return { engine, frame, crank, canvas, interaction };
}

const stateOf = (items: readonly Drawable[], view: ViewTransform | null, over: Partial<RenderState> = {}): RenderState => ({
  width: WIDTH,
  height: HEIGHT,
  displayWidth: WIDTH,
  displayHeight: HEIGHT,
  viewTransform: view,
  allDrawables: items,
  selectedTool: 'select',
  ...over,
});

function timedParts(): string[] {
  const items = scene();
  const { engine, frame } = rig();
  const out: string[] = [];
  const cold = frame(stateOf(items, { effectiveScale: 1, offsetX: 0, offsetY: 0 }));
  out.push(`cold first frame: ${cold.toFixed(1)} ms (${ITEMS} items, nothing cached)`);
  const warm: number[] = [];
  for (let i = 0; i < FRAMES; i++) warm.push(frame(stateOf(items, { effectiveScale: 1, offsetX: 0, offsetY: i % 2 })));
  out.push(`full redraw, same records: ${fmt(warm)}`);
  const pan: number[] = [];
  for (let i = 0; i < FRAMES; i++) pan.push(frame(stateOf(items, { effectiveScale: 1, offsetX: -3 * i, offsetY: -2 * i }, { isPanning: true })));
  out.push(`pan frame (static-layer blit): ${fmt(pan)}`);
  frame(stateOf(items, { effectiveScale: 1, offsetX: 0, offsetY: 0 }));
  const zoom: number[] = [];
  const zoomAt = (i: number) => {
    const s = 1 + 0.01 * (i + 1);
    return { effectiveScale: s, offsetX: (-(s - 1) * WIDTH) / 2, offsetY: (-(s - 1) * HEIGHT) / 2 };
  };
  for (let i = 0; i < FRAMES; i++) zoom.push(frame(stateOf(items, zoomAt(i), { isPanning: true })));
  out.push(`zoom frame during a zoom gesture (static layer scaled): ${fmt(zoom)}`);
  const settle: number[] = [];
  for (let i = 0; i < 8; i++) settle.push(frame(stateOf(items, zoomAt(FRAMES + i))));
  out.push(`frame when a zoom settles (full pass at the new scale): ${fmt(settle)}`);
  const change: number[] = [];
  let current = items;
  // The camera the edits happen under is drawn once first, so every timed frame is an edit.
  frame(stateOf(current, { effectiveScale: 1.5, offsetX: 0, offsetY: 0 }));
  for (let i = 0; i < FRAMES; i++) {
    const k = (i * 37) % current.length;
    const next = current.slice();
    const item = next[k] as { x?: number; startX?: number };
    next[k] = { ...(next[k] as object), ...(item.x !== undefined ? { x: item.x + 1 } : {}) } as Drawable;
    current = next;
    change.push(frame(stateOf(current, { effectiveScale: 1.5, offsetX: 0, offsetY: 0 })));
  }
  out.push(`frame after changing one item: ${fmt(change)}`);
  engine.detach();
  out.push(blurPart());
  return out;
}

const nextFrames = () => new Promise<void>((ok) => requestAnimationFrame(() => requestAnimationFrame(() => ok())));

/** The cost of a blur region in the editor: a 400-unit stroke, 60 wide, radius 10, over a screenshot. */
function blurPart(): string {
  const shot = document.createElement('canvas');
  shot.width = WIDTH;
  shot.height = HEIGHT;
  const sctx = shot.getContext('2d') as CanvasRenderingContext2D;
  const rnd = random(5);
  for (let i = 0; i < 400; i++) {
    sctx.fillStyle = `hsl(${Math.floor(rnd() * 360)}, 60%, 50%)`;
    sctx.fillRect(rnd() * WIDTH, rnd() * HEIGHT, 40, 20);
  }
  const points = Array.from({ length: 40 }, (_, k) => ({ x: 700 + k * 10, y: 500 + Math.sin(k / 5) * 20, pressure: 0.5, timestamp: k }));
  const region = { id: 'fx', zIndex: 1, type: 'effect', effectType: 'blur', points, strokeWidth: 60, opacity: 100, blurRadius: 10, pixelSize: 10, redactColor: '#000000' } as Drawable;
  const { engine, frame } = rig();
  const times: number[] = [];
  for (let i = 0; i < 20; i++) times.push(frame(stateOf([region], null, { screenshotImg: shot, editingTextId: i % 2 ? 'x' : null })));
  engine.detach();
  return `blur region (400 x 100 brush, radius 10) over a screenshot: ${fmt(times)}`;
}

/** Pointer moves at about 4 per display frame, each changing the hover: redraws per move. */
async function pointerMoves(): Promise<string> {
  const items = scene();
  // Every frame the engine asks for is a redraw of one canvas: counted as it runs.
  let redraws = 0;
  const engine = new CanvasRenderer({
    deviceRatio: () => 1,
    requestFrame: (cb) =>
      requestAnimationFrame(() => {
        redraws++;
        cb();
      }),
  });
  const canvas = document.getElementById('scene') as HTMLCanvasElement;
  const interaction = document.getElementById('interaction') as HTMLCanvasElement;
  engine.attach(canvas);
  engine.attachDynamic(interaction);
  const state = stateOf(items, { effectiveScale: 1, offsetX: 0, offsetY: 0 });
  engine.markStaticDirty(state);
  engine.markDynamicDirty(state);
  // The moves start once the first (cold) scene is on screen.
  await nextFrames();
  const MOVES = 240;
  let displayFrames = 0;
  let counting = true;
  const tick = () => {
    displayFrames++;
    if (counting) requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const start = redraws;
  return new Promise((done) => {
    let k = 0;
    const move = () => {
      const item = items[(k * 13) % items.length];
      engine.setHover({ shapeId: item.id, penStrokeId: item.type === 'pen' ? item.id : null });
      k++;
      if (k < MOVES) setTimeout(move, 4);
      else
        setTimeout(() => {
          counting = false;
          const frames = redraws - start;
          engine.detach();
          done(`pointer moves: ${MOVES} hover changes, ${frames} interaction redraws over ${displayFrames} display frames (${(frames / MOVES).toFixed(2)} redraws per move, at most one per display frame)`);
        }, 50);
    };
    move();
  });
}

exposeBench('runRendererBench', async () => {
  const lines = timedParts();
  lines.push(await pointerMoves());
  return lines;
});
