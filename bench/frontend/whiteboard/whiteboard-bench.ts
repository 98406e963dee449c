// The whiteboard under the pointer with 5,000 mixed items: cold first frame, pan and zoom frames,
// the work of one pen move up to its preview on screen, and dragging everything selected. The
// path is the app's: a real store, the surface controller and the render engine, frames cranked
// by hand and each ended by reading one pixel back so the raster work counts.
import { getPortAt, getPortOf, PORT_INDICATOR_OFFSET_PX } from '../../../frontend/src/engine/connectors';
import { allDrawables } from '../../../frontend/src/engine/model';
import { CanvasRenderer, type ViewTransform } from '../../../frontend/src/engine/renderer';
import { createItemStore } from '../../../frontend/src/engine/store';
import { SurfaceController } from '../../../frontend/src/engine/surface';
import { toolActions } from '../../../frontend/src/engine/tools/ToolContext';
import { initialToolState, type ToolState } from '../../../frontend/src/engine/tools/toolState';
import { buildRenderState } from '../../../frontend/src/engine/surface/renderState';
import { mixedScene } from '../scene';
import { exposeBench } from '../pageHost';

const ITEMS = 5_000;
const WIDTH = 1920;
const HEIGHT = 1080;
const FRAMES = 40;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs: number[]) => `median ${median(xs).toFixed(2)} ms, max ${Math.max(...xs).toFixed(2)} ms`;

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

function rig() {
  const crank = new Crank();
  const engine = new CanvasRenderer({ requestFrame: crank.request, cancelFrame: crank.cancel, deviceRatio: () => 1 });
  const canvas = document.getElementById('scene') as HTMLCanvasElement;
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  const interaction = document.getElementById('interaction') as HTMLCanvasElement;
  interaction.width = WIDTH;
  interaction.height = HEIGHT;
  engine.attach(canvas);
  engine.attachDynamic(interaction);
  const store = createItemStore('whiteboard', { afterEvent: (t) => t() });
  const lists = mixedScene(ITEMS, WIDTH * 1.5, HEIGHT * 1.5);
  store.loadWhiteboardData({ ...lists, whiteboardImages: [] });
  let tools: ToolState = initialToolState();
  const actions = toolActions<ToolState>((u) => (tools = u(tools)));
  let camera: ViewTransform = { effectiveScale: 1, offsetX: 0, offsetY: 0 };
  const controller = new SurfaceController({
    store,
    tools: { get: () => tools, actions },
    surface: 'whiteboard',
    camera: () => camera,
    size: () => ({ width: WIDTH, height: HEIGHT }),
    engine,
  });
  const ctx = canvas.getContext('2d')!;
  const ictx = interaction.getContext('2d')!;
  const state = (isPanning = false) =>
    buildRenderState({
      state: store.getState(),
      drawables: store.getAllDrawables(),
      size: { width: WIDTH, height: HEIGHT },
      viewTransform: camera,
      tool: tools.selectedTool,
      effectTool: false,
      previews: controller.previews(),
      editingTextId: null,
      editingShapeTextId: null,
      isPanning,
      imageCache: new Map(),
    });
  const sceneFrame = (isPanning = false) => {
    const t0 = performance.now();
    engine.markStaticDirty(state(isPanning));
    crank.run();
    ctx.getImageData(0, 0, 1, 1);
    return performance.now() - t0;
  };
  /** The interaction frame's drawing, and then the pixel read-back that waits for its raster. */
  const dynamicFrame = () => {
    const t0 = performance.now();
    engine.markDynamicDirty(state());
    crank.run();
    const t1 = performance.now();
    ictx.getImageData(0, 0, 1, 1);
    return { draw: t1 - t0, readBack: performance.now() - t1 };
  };
  return { store, controller, actions, sceneFrame, dynamicFrame, setCamera: (v: ViewTransform) => (camera = v), engine };
}

function run(): string[] {
  const out: string[] = [];
  const r = rig();
  out.push(`cold first frame: ${r.sceneFrame().toFixed(1)} ms (${allDrawables(r.store.getState()).length} items, nothing cached)`);
  const pan: number[] = [];
  for (let i = 0; i < FRAMES; i++) {
    r.setCamera({ effectiveScale: 1, offsetX: -4 * i, offsetY: -3 * i });
    pan.push(r.sceneFrame(true));
  }
  out.push(`pan frame: ${fmt(pan)}`);
  r.setCamera({ effectiveScale: 1, offsetX: 0, offsetY: 0 });
  r.sceneFrame();
  const zoom: number[] = [];
  for (let i = 0; i < FRAMES; i++) {
    const s = 1 + 0.02 * (i + 1);
    r.setCamera({ effectiveScale: s, offsetX: (-(s - 1) * WIDTH) / 2, offsetY: (-(s - 1) * HEIGHT) / 2 });
    zoom.push(r.sceneFrame(true));
  }
  out.push(`zoom frame: ${fmt(zoom)}`);
  const settle = r.sceneFrame();
  out.push(`frame when the camera stops (full pass): ${settle.toFixed(1)} ms`);

  r.setCamera({ effectiveScale: 1, offsetX: 0, offsetY: 0 });
  r.sceneFrame();
  const idle: number[] = [];
  for (let i = 0; i < 10; i++) idle.push(r.dynamicFrame().draw);
  out.push(`interaction frame with nothing to show: ${fmt(idle)}`);
  r.actions.setSelectedTool('pen');
  // A press on a port starts a connector whatever the tool: start where the press draws.
  const onPort = (x: number, y: number) =>
    r.store.getState().shapes.some((shape) => getPortAt(x, y, shape, 1, 'whiteboard') !== null);
  let startX = 200;
  while (onPort(startX, 200)) startX += 7;
  r.controller.pointerDown({ x: startX, y: 200 });
  if (!r.controller.previews().penDrawing) throw new Error('the pen stroke did not start');
  const penWork: number[] = [];
  const penDraw: number[] = [];
  const penRead: number[] = [];
  for (let i = 1; i <= 200; i++) {
    const t0 = performance.now();
    r.controller.pointerMove({ x: startX + i * 3, y: 200 + Math.sin(i / 8) * 60 });
    penWork.push(performance.now() - t0);
    const f = r.dynamicFrame();
    penDraw.push(f.draw);
    penRead.push(f.readBack);
  }
  r.controller.pointerUp({ x: 800, y: 200 });
  out.push(`pen move, surface work per move: ${fmt(penWork)}`);
  out.push(`pen move, interaction frame drawing the preview: ${fmt(penDraw)}; pixel read-back after it: ${fmt(penRead)}`);

  // Drawing a connector shows the ports of every shape on screen.
  r.actions.setSelectedTool('select');
  const source = r.store.getState().shapes.find((sh) => sh.type === 'rectangle' && sh.x > 300 && sh.y > 300)!;
  const port = getPortOf(source, 'e')!;
  const indicator = { x: port.x + PORT_INDICATOR_OFFSET_PX, y: port.y };
  r.controller.pointerDown(indicator);
  if (!r.controller.previews().connectorDrawing) throw new Error('the connector did not start');
  const connectorMove: number[] = [];
  const connectorFrame: number[] = [];
  for (let i = 1; i <= FRAMES; i++) {
    const t0 = performance.now();
    r.controller.pointerMove({ x: indicator.x + i * 6, y: indicator.y + i * 2 });
    const t1 = performance.now();
    r.dynamicFrame();
    connectorMove.push(t1 - t0);
    connectorFrame.push(performance.now() - t1);
  }
  r.controller.pointerUp({ x: indicator.x + FRAMES * 6, y: indicator.y + FRAMES * 2 });
  out.push(`connector drag: surface work per move ${fmt(connectorMove)}; interaction frame with the ports of every shape on screen ${fmt(connectorFrame)}`);
  r.store.undo();

  r.actions.setSelectedTool('select');
  r.store.selectAll();
  r.sceneFrame();
  const first = r.store.getAllDrawables().find((d) => d.type === 'rectangle' || d.type === 'circle') as { x: number; y: number; width: number; height: number };
  const grab = { x: first.x + first.width / 2, y: first.y + first.height / 2 };
  r.controller.pointerDown(grab);
  const drag: number[] = [];
  for (let i = 1; i <= FRAMES; i++) {
    const t0 = performance.now();
    r.controller.pointerMove({ x: grab.x + i * 2, y: grab.y + i });
    r.sceneFrame();
    drag.push(performance.now() - t0);
  }
  const t0 = performance.now();
  r.controller.pointerUp({ x: grab.x + FRAMES * 2, y: grab.y + FRAMES });
  const release = performance.now() - t0;
  out.push(`select-all drag frame (${r.store.getState().selectedIds.size} items): ${fmt(drag)}; release writes them back in ${release.toFixed(1)} ms`);
  r.engine.detach();
  return out;
}

exposeBench('runWhiteboardBench', async () => run());
