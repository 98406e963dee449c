// The screenshot editor with a 3840 x 2160 screenshot and 500 mixed items, set up as the editor
// view sets up its canvas: the screenshot image at the display size in a scrolling box, the
// engine's scene and interaction canvases over only the part in view (at most the box's 1880 x
// 870), drawing through a camera of display / image pixels offset by the scroll. Measured: a
// screenshot arriving until it is painted, the cold first frame, a pen move up to its preview,
// dragging 100 selected items, zoom steps (a full pass of the part in view at the new zoom) and
// panning (the box's scroll plus a full pass at the new offsets). Frames are cranked by hand and
// each ended by reading one pixel back so the raster work counts.
import { allDrawables } from "../../../frontend/src/engine/model";
import { getPortAt } from "../../../frontend/src/engine/connectors";
import {
  CanvasRenderer,
  type ViewTransform,
} from "../../../frontend/src/engine/renderer";
import { createItemStore } from "../../../frontend/src/engine/store";
import { SurfaceController } from "../../../frontend/src/engine/surface";
import { buildRenderState } from "../../../frontend/src/engine/surface/renderState";
import { toolActions } from "../../../frontend/src/engine/tools/ToolContext";
import {
  initialEditorToolState,
  type EditorToolState,
} from "../../../frontend/src/engine/tools/toolState";
import { baseDisplaySize } from "../../../frontend/src/editor/view/layout";
import { stepZoom } from "../../../frontend/src/editor/view/zoom";
import { mixedScene } from "../scene";
import { exposeBench } from '../pageHost';

const W = 3840;
const H = 2160;
const ITEMS = 500;
const FRAMES = 30;

const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs: number[]) =>
  `median ${median(xs).toFixed(2)} ms, max ${Math.max(...xs).toFixed(2)} ms`;
const frame = () =>
  new Promise<number>((r) => requestAnimationFrame((t) => r(t)));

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

function screenshotUrl(width: number, height: number): string {
  const c = document.createElement("canvas");
  c.width = width;
  c.height = height;
  const ctx = c.getContext("2d")!;
  // Photographic enough that PNG does not shrink it to nothing: bands and noise.
  const img = ctx.createImageData(width, height);
  let s = 7;
  for (let i = 0; i < img.data.length; i += 4) {
    s = (s * 1664525 + 1013904223) >>> 0;
    const px = (i / 4) % width;
    img.data[i] = (px >> 3) & 255;
    img.data[i + 1] = (s >>> 24) & 63;
    img.data[i + 2] = 160;
    img.data[i + 3] = 255;
  }
  ctx.putImageData(img, 0, 0);
  return c.toDataURL("image/png");
}

/** From a data URL handed over until the screenshot is decoded, laid out and two frames have passed. */
async function arrival(
  url: string,
  width: number,
  height: number,
): Promise<number> {
  const img = document.getElementById("shot") as HTMLImageElement;
  img.removeAttribute("src");
  await frame();
  const t0 = performance.now();
  // As the editor does it: one decode, by the image element on the page, which the engine samples.
  const size = baseDisplaySize({ width, height }, 1, {
    width: 1920,
    height: 1040,
  });
  img.style.width = `${size.width}px`;
  img.style.height = `${size.height}px`;
  img.src = url;
  await img.decode();
  await frame();
  await frame();
  return performance.now() - t0;
}

async function run(): Promise<string[]> {
  const out: string[] = [];
  for (const [w, h] of [
    [1920, 1080],
    [3840, 2160],
  ]) {
    const url = screenshotUrl(w, h);
    const times: number[] = [];
    for (let i = 0; i < 3; i++) times.push(await arrival(url, w, h));
    out.push(
      `screenshot ${w}x${h} arriving until painted: first ${times[0].toFixed(1)} ms, ${fmt(times)}`,
    );
  }

  const display = baseDisplaySize({ width: W, height: H }, 1, {
    width: 1920,
    height: 1040,
  });
  let dw = display.width;
  let dh = display.height;
  const crank = new Crank();
  const engine = new CanvasRenderer({
    requestFrame: crank.request,
    cancelFrame: crank.cancel,
    deviceRatio: () => 1,
  });
  const canvas = document.getElementById("scene") as HTMLCanvasElement;
  const interaction = document.getElementById(
    "interaction",
  ) as HTMLCanvasElement;
  // The box's client area; the canvases cover the part of the image inside it.
  const PORT = { width: 1880, height: 870 };
  let scroll = { left: 0, top: 0 };
  const part = () => ({
    width: Math.min(dw, PORT.width),
    height: Math.min(dh, PORT.height),
  });
  const size = () => {
    const p = part();
    for (const c of [canvas, interaction]) {
      c.style.width = `${p.width}px`;
      c.style.height = `${p.height}px`;
    }
    interaction.width = Math.round(p.width);
    interaction.height = Math.round(p.height);
    const stage = document.getElementById("stage")!;
    stage.style.width = `${dw}px`;
    stage.style.height = `${dh}px`;
    const shot = document.getElementById("shot")!;
    shot.style.width = `${dw}px`;
    shot.style.height = `${dh}px`;
  };
  size();
  engine.attach(canvas);
  engine.attachDynamic(interaction);
  const store = createItemStore("editor", { afterEvent: (t) => t() });
  store.loadWhiteboardData({
    ...mixedScene(ITEMS, W, H),
    whiteboardImages: [],
  });
  let tools: EditorToolState = initialEditorToolState();
  const actions = toolActions<EditorToolState>((u) => (tools = u(tools)));
  const camera = (): ViewTransform => ({
    effectiveScale: dw / W,
    offsetX: -scroll.left,
    offsetY: -scroll.top,
  });
  const controller = new SurfaceController({
    store,
    tools: { get: () => tools, actions },
    surface: "editor",
    camera,
    size: () => ({ width: W, height: H }),
    clipToImageBounds: true,
    engine,
  });
  const ctx = canvas.getContext("2d")!;
  const ictx = interaction.getContext("2d")!;
  const state = () =>
    buildRenderState({
      state: store.getState(),
      drawables: store.getAllDrawables(),
      size: { width: W, height: H },
      display: part(),
      viewTransform: camera(),
      overlays: true,
      tool: tools.selectedTool,
      effectTool: false,
      previews: controller.previews(),
      editingTextId: null,
      editingShapeTextId: null,
      isPanning: false,
      imageCache: new Map(),
    });
  const sceneFrame = () => {
    const t0 = performance.now();
    engine.markStaticDirty(state());
    crank.run();
    ctx.getImageData(0, 0, 1, 1);
    return performance.now() - t0;
  };
  const dynamicFrame = () => {
    const t0 = performance.now();
    engine.markDynamicDirty(state());
    crank.run();
    ictx.getImageData(0, 0, 1, 1);
    return performance.now() - t0;
  };

  out.push(
    `cold first frame at fit (${Math.round(dw)}x${Math.round(dh)}, ${allDrawables(store.getState()).length} items): ${sceneFrame().toFixed(1)} ms`,
  );
  const again: number[] = [];
  for (let i = 0; i < 5; i++) again.push(sceneFrame());
  out.push(`full scene frame at fit: ${fmt(again)}`);

  // A pen stroke: the surface's work per move and the preview frame.
  actions.setSelectedTool("pen");
  const s = dw / W;
  let x0 = 400;
  while (
    store.getState().shapes.some((sh) => getPortAt(x0, 400, sh, s, "editor"))
  )
    x0 += 13;
  controller.pointerDown({ x: x0, y: 400 });
  const penWork: number[] = [];
  const penFrame: number[] = [];
  for (let i = 1; i <= 150; i++) {
    const t0 = performance.now();
    controller.pointerMove({ x: x0 + i * 8, y: 400 + Math.sin(i / 8) * 150 });
    penWork.push(performance.now() - t0);
    penFrame.push(dynamicFrame());
  }
  controller.pointerUp({ x: x0 + 1200, y: 400 });
  out.push(
    `pen move: surface work ${fmt(penWork)}; preview frame ${fmt(penFrame)}`,
  );
  sceneFrame();

  // Dragging a selection of 100 items.
  actions.setSelectedTool("select");
  const shapes = store.getState().shapes.slice(0, 100);
  store.selectMultiple(shapes.map((sh) => sh.id));
  const first = shapes[0];
  const grab = { x: first.x + first.width / 2, y: first.y + first.height / 2 };
  sceneFrame();
  controller.pointerDown(grab);
  const drag: number[] = [];
  for (let i = 1; i <= FRAMES; i++) {
    const t0 = performance.now();
    controller.pointerMove({ x: grab.x + i * 6, y: grab.y + i * 3 });
    sceneFrame();
    dynamicFrame();
    drag.push(performance.now() - t0);
  }
  const t1 = performance.now();
  controller.pointerUp({ x: grab.x + FRAMES * 6, y: grab.y + FRAMES * 3 });
  out.push(
    `drag of ${store.getState().selectedIds.size} selected items: frame ${fmt(drag)}; release ${(performance.now() - t1).toFixed(1)} ms`,
  );
  store.selectMultiple([]);

  // Zoom steps about the middle of the box: the part in view drawn in full at the new zoom.
  const zoom: string[] = [];
  let z = 1;
  for (let i = 0; i < 6; i++) {
    z = stepZoom(z, "in");
    dw = display.width * z;
    dh = display.height * z;
    scroll = {
      left: Math.max(0, (dw - PORT.width) / 2),
      top: Math.max(0, (dh - PORT.height) / 2),
    };
    size();
    const t = sceneFrame();
    zoom.push(`${z}: ${t.toFixed(1)}`);
  }
  out.push(`zoom step frames, part in view (zoom: ms): ${zoom.join(", ")}`);

  // Panning at zoom 2.6: the box scrolls the image, and the canvases draw the new part in view.
  const box = document.getElementById("box")!;
  box.scrollLeft = scroll.left;
  box.scrollTop = scroll.top;
  await frame();
  const panWork: number[] = [];
  const pan: number[] = [];
  let last = await frame();
  for (let i = 1; i <= FRAMES; i++) {
    const t0 = performance.now();
    scroll = { left: scroll.left + 40, top: scroll.top + 20 };
    box.scrollLeft = scroll.left;
    box.scrollTop = scroll.top;
    sceneFrame();
    dynamicFrame();
    panWork.push(performance.now() - t0);
    const now = await frame();
    pan.push(now - last);
    last = now;
  }
  out.push(
    `pan at zoom ${z}: work per step (scroll + scene + interaction) ${fmt(panWork)}; display-frame interval ${fmt(pan)}`,
  );
  engine.detach();
  return out;
}

exposeBench('runEditorBench', run);
