// Pictures on the whiteboard: a 3840 × 2160 PNG from the clipboard until it is on screen; pan and
// zoom frames of a board with 50 pictures of 1920 × 1080 and 2,000 other items; that board saved
// as a PNG at three pixels per unit. The path is the app's: the clipboard reader, the placement,
// a real store and the render engine, frames cranked by hand and each ended by reading one pixel
// back so the raster work counts.
import { exportWhiteboardAsImage } from '../../../frontend/src/editor';
import type { WhiteboardImage } from '../../../frontend/src/engine/model';
import { CanvasRenderer, type ViewTransform } from '../../../frontend/src/engine/renderer';
import { createItemStore } from '../../../frontend/src/engine/store';
import { buildRenderState } from '../../../frontend/src/engine/surface/renderState';
import { imageReadHost, readClipboardImage } from '../../../frontend/src/whiteboard/images/clipboardImage';
import { placeImage } from '../../../frontend/src/whiteboard/images/placement';
import { mixedScene } from '../scene';
import { exposeBench } from '../pageHost';

const WIDTH = 1920;
const HEIGHT = 1080;
const FRAMES = 30;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs: number[]) => `median ${median(xs).toFixed(2)} ms, max ${Math.max(...xs).toFixed(2)} ms`;
const tick = () => new Promise((r) => setTimeout(r, 0));

class Crank {
  queue: (() => void)[] = [];
  request = (cb: () => void) => this.queue.push(cb);
  cancel = () => undefined;
  run(): void {
    const due = this.queue;
    this.queue = [];
    for (const cb of due) cb();
  }
}

/** A screenshot-like picture: bands of colour with noise, so PNG cannot squeeze it to nothing. */
function picture(width: number, height: number, seed: number): string {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  const g = c.getContext('2d')!;
  for (let y = 0; y < height; y += 40) {
    g.fillStyle = `hsl(${(y + seed * 37) % 360}, 60%, 60%)`;
    g.fillRect(0, y, width, 40);
  }
  g.fillStyle = '#222';
  g.font = '28px sans-serif';
  for (let y = 30; y < height; y += 60) g.fillText(`line ${y} of picture ${seed} — some text to read`, 20 + (y % 200), y);
  return c.toDataURL('image/png');
}

function rig() {
  const crank = new Crank();
  const engine = new CanvasRenderer({ requestFrame: crank.request, cancelFrame: crank.cancel, deviceRatio: () => 1 });
  const canvas = document.getElementById('scene') as HTMLCanvasElement;
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  engine.attach(canvas);
  const store = createItemStore('whiteboard', { afterEvent: (t) => t() });
  const imageCache = new Map<string, HTMLImageElement>();
  let camera: ViewTransform = { effectiveScale: 1, offsetX: WIDTH / 2, offsetY: HEIGHT / 2 };
  const ctx = canvas.getContext('2d', { willReadFrequently: false })!;
  const frame = (isPanning = false) => {
    const t0 = performance.now();
    engine.markStaticDirty(
      buildRenderState({
        state: store.getState(),
        drawables: store.getAllDrawables(),
        size: { width: WIDTH, height: HEIGHT },
        viewTransform: camera,
        tool: 'select',
        effectTool: false,
        previews: {} as never,
        editingTextId: null,
        editingShapeTextId: null,
        isPanning,
        imageCache,
      }),
    );
    crank.run();
    const px = ctx.getImageData(WIDTH / 2, HEIGHT / 2, 1, 1).data;
    return { ms: performance.now() - t0, px: [px[0], px[1], px[2]] };
  };
  return { store, engine, frame, imageCache, setCamera: (v: ViewTransform) => (camera = v) };
}

async function pasteFigure(out: string[]) {
  const png = picture(3840, 2160, 1);
  const base64 = png.slice('data:image/png;base64,'.length);
  const r = rig();
  const before = r.frame().px.join();
  const t0 = performance.now();
  // The page's own decoder: what it keeps of the decode is what the board draws first.
  const pasted = await readClipboardImage({
    ...imageReadHost,
    inShell: () => true,
    shellClipboardImage: async () => ({ width: 3840, height: 2160, png: base64 }),
  });
  const t1 = performance.now();
  const at = placeImage(pasted!, { zoom: 1, panX: 0, panY: 0 }, { width: WIDTH, height: HEIGHT })!;
  r.store.addWhiteboardImage({ type: 'image', ...at, sourceWidth: 3840, sourceHeight: 2160, dataUrl: pasted!.dataUrl, opacity: 100, rotation: 0 });
  let shown = r.frame();
  for (let i = 0; i < 500 && shown.px.join() === before; i++) {
    await tick();
    shown = r.frame();
  }
  const t2 = performance.now();
  out.push(`paste 3840×2160 PNG: read and measured ${(t1 - t0).toFixed(0)} ms, on screen ${(t2 - t0).toFixed(0)} ms (goal < 300 ms)`);
  r.engine.detach();
}

async function boardFigures(out: string[]) {
  const r = rig();
  const lists = mixedScene(2_000, WIDTH * 2, HEIGHT * 2);
  const images: WhiteboardImage[] = [];
  const sources = Array.from({ length: 5 }, (_, i) => picture(1920, 1080, i + 2));
  for (let i = 0; i < 50; i++) {
    images.push({
      id: `drawable_img${i}_1700000000000`,
      zIndex: 10_000 + i,
      type: 'image',
      x: (i % 10) * 500 - 1500,
      y: Math.floor(i / 10) * 300 - 600,
      width: 480,
      height: 270,
      sourceWidth: 1920,
      sourceHeight: 1080,
      // Five distinct pictures, each shown ten times.
      dataUrl: sources[i % sources.length],
      opacity: 100,
      rotation: 0,
    } as WhiteboardImage);
  }
  r.store.loadWhiteboardData({ ...lists, whiteboardImages: images });
  // Let every picture load and decode before the frames are timed.
  for (let i = 0; i < 300; i++) {
    r.frame();
    await tick();
    if ([...r.imageCache.values()].every((img) => img.complete)) break;
  }
  for (let i = 0; i < 5; i++) {
    r.frame();
    await tick();
  }
  const pan: number[] = [];
  for (let i = 0; i < FRAMES; i++) {
    r.setCamera({ effectiveScale: 1, offsetX: WIDTH / 2 - 8 * i, offsetY: HEIGHT / 2 - 5 * i });
    pan.push(r.frame(true).ms);
  }
  const zoom: number[] = [];
  for (let i = 0; i < FRAMES; i++) {
    r.setCamera({ effectiveScale: 1 - i * 0.02, offsetX: WIDTH / 2, offsetY: HEIGHT / 2 });
    zoom.push(r.frame(true).ms);
  }
  out.push(`board of 50 pictures 1920×1080 and 2,000 items: pan frame ${fmt(pan)}; zoom frame ${fmt(zoom)} (goal < 16 ms)`);
  const s = r.store.getState();
  const t0 = performance.now();
  const png = await exportWhiteboardAsImage({ items: { shapes: s.shapes, penStrokes: s.penStrokes, highlighterStrokes: s.highlighterStrokes, lineStrokes: s.lineStrokes, arrowStrokes: s.arrowStrokes, textItems: s.textItems, whiteboardImages: s.whiteboardImages, effectRegions: s.effectRegions }, pixelRatio: 3 });
  out.push(`PNG export of that board at 3 px per unit: ${(performance.now() - t0).toFixed(0)} ms, ${((png?.length ?? 0) / 1_048_576).toFixed(1)} MB of data URL (goal < 1.5 s)`);
  const memory = (performance as unknown as { memory?: { usedJSHeapSize: number } }).memory;
  if (memory) out.push(`script heap after: ${(memory.usedJSHeapSize / 1_048_576).toFixed(0)} MB`);
  r.engine.detach();
}

async function run(): Promise<string[]> {
  const out: string[] = [];
  await pasteFigure(out);
  await boardFigures(out);
  return out;
}

exposeBench('runBoardImagesBench', run);
