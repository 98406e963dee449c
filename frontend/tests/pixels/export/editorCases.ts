// The screenshot editor's picture: what its canvas shows and what its export handle gives, in
// WebKitGTK and headless Chromium.
import { emptyLists, penAt, shapeAt } from '../../../src/engine/model/testing';
import { type Drawable, type ItemLists, type PenStroke } from '../../../src/engine/model';
import { CanvasRenderer, ManualFrames, type RenderState } from '../../../src/engine/renderer';
import { renderEditorPicture } from '../../../src/editor/canvas/exportImage';
import { cropImage, croppedLists } from '../../../src/editor/view/crop';
import { DEFAULT_WATERMARK_SETTINGS } from '../../../src/editor';
import { drawWatermark } from '../../../src/editor/watermark';
import type { Spotlight, ZoomInset } from '../../../src/engine/model';
import { testStore } from '../../../src/engine/store/testing';

interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
}

const pts = (xs: [number, number][]) => xs.map(([x, y], i) => ({ x, y, pressure: 0.5, timestamp: i }));

function solid(width: number, height: number, colour: string, clearLeft = false): HTMLCanvasElement {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  const ctx = c.getContext('2d')!;
  ctx.fillStyle = colour;
  ctx.fillRect(clearLeft ? width / 2 : 0, 0, clearLeft ? width / 2 : width, height);
  return c;
}

const lists = (items: Drawable[]): ItemLists => {
  const l = emptyLists() as unknown as Record<string, Drawable[]>;
  for (const item of items) (item.type === 'pen' ? l.penStrokes : l.shapes).push(item);
  return l as unknown as ItemLists;
};

/** The items as the render engine draws them on the editor's scene canvas (one unit a pixel). */
function sceneOf(items: Drawable[], width: number, height: number, screenshot: CanvasImageSource): ImageData {
  const frames = new ManualFrames();
  const engine = new CanvasRenderer({ requestFrame: frames.request, cancelFrame: frames.cancel, deviceRatio: () => 1 });
  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d')!;
  const state = {
    width,
    height,
    displayWidth: width,
    displayHeight: height,
    viewTransform: { effectiveScale: 1, offsetX: 0, offsetY: 0 },
    allDrawables: items,
    screenshotImg: screenshot,
    selectedTool: 'select',
  } as RenderState;
  engine.renderStatic(ctx, canvas, state);
  // The view shows the screenshot under the scene canvas.
  const shown = solid(width, height, '#000000');
  const sctx = shown.getContext('2d')!;
  sctx.clearRect(0, 0, width, height);
  sctx.drawImage(screenshot, 0, 0);
  sctx.drawImage(canvas, 0, 0);
  return sctx.getImageData(0, 0, width, height);
}

const pictureData = (c: HTMLCanvasElement) => c.getContext('2d')!.getImageData(0, 0, c.width, c.height);
const px = (d: ImageData, x: number, y: number) =>
  Array.from(d.data.subarray((y * d.width + x) * 4, (y * d.width + x) * 4 + 4));

/** The centre of the pixels that are not the background colour. */
function inkCentre(d: ImageData, background: number[]): { x: number; y: number; n: number } {
  let sx = 0;
  let sy = 0;
  let n = 0;
  for (let y = 0; y < d.height; y++)
    for (let x = 0; x < d.width; x++) {
      const i = (y * d.width + x) * 4;
      const diff = Math.max(...[0, 1, 2].map((k) => Math.abs(d.data[i + k] - background[k])));
      if (diff > 60) {
        sx += x;
        sy += y;
        n++;
      }
    }
  return { x: sx / Math.max(1, n), y: sy / Math.max(1, n), n };
}

async function turnedStrokeSameOnCanvasAndExport(): Promise<CaseResult> {
  const W = 400;
  const H = 300;
  const stroke: PenStroke = penAt('p', 1, {
    points: pts([
      [0, 0],
      [60, 0],
      [60, 20],
    ]),
    color: '#FF0000',
    width: 6,
    opacity: 100,
    smoothing: 0,
    x: 200,
    y: 120,
    scaleX: 2,
    scaleY: 1.5,
    rotation: 30,
  });
  const shot = solid(W, H, '#FFFFFF');
  const canvas = sceneOf([stroke], W, H, shot);
  const exported = pictureData(
    renderEditorPicture({ screenshot: shot, width: W, height: H, lists: lists([stroke]), spotlights: [], zooms: [] }),
  );
  const a = inkCentre(canvas, [255, 255, 255]);
  const b = inkCentre(exported, [255, 255, 255]);
  // Stored points (0..60, 0..20) moved by (200, 120) and scaled: the ink lies near (260, 135).
  const ok =
    a.n > 300 && Math.abs(a.n - b.n) < 0.05 * a.n && Math.hypot(a.x - b.x, a.y - b.y) < 1.5 && a.x > 220 && a.y > 100;
  return {
    name: 'a moved, scaled and turned pen stroke is drawn at the same place on the canvas and in the export',
    ok,
    detail: `canvas ink ${a.n} at ${a.x.toFixed(1)},${a.y.toFixed(1)}; export ${b.n} at ${b.x.toFixed(1)},${b.y.toFixed(1)}`,
  };
}

async function eraserKeepsTheScreenshotOnCanvasAndExport(): Promise<CaseResult> {
  const W = 100;
  const H = 100;
  const shot = solid(W, H, '#00FF00');
  const block = shapeAt('b', 1, {
    x: 0,
    y: 0,
    width: 100,
    height: 100,
    opacity: 100,
    fill: { type: 'solid', color: '#0000FF' },
    border: { ...shapeAt('x', 0).border, width: 0 },
  });
  const eraser = penAt('e', 2, {
    points: pts([
      [10, 50],
      [90, 50],
    ]),
    width: 20,
    opacity: 100,
    isEraser: true,
  });
  const canvas = sceneOf([block, eraser], W, H, shot);
  const exported = pictureData(
    renderEditorPicture({
      screenshot: shot,
      width: W,
      height: H,
      lists: lists([block, eraser]),
      spotlights: [],
      zooms: [],
    }),
  );
  const got = [px(canvas, 50, 50), px(exported, 50, 50), px(canvas, 50, 10), px(exported, 50, 10)].map((p) => p.join());
  const want = ['0,255,0,255', '0,255,0,255', '0,0,255,255', '0,0,255,255'];
  return {
    name: 'an eraser pen shows the screenshot through the annotations, on the canvas and in the export',
    ok: got.join('|') === want.join('|'),
    detail: `erased ${got[0]} / ${got[1]}, kept ${got[2]} / ${got[3]}`,
  };
}

async function watermarkLeavesTransparencyAlone(): Promise<CaseResult> {
  const shot = solid(200, 100, '#FFFFFF', true);
  const picture = pictureData(
    renderEditorPicture({
      screenshot: shot,
      width: 200,
      height: 100,
      lists: emptyLists(),
      spotlights: [],
      zooms: [],
      watermark: {
        ...DEFAULT_WATERMARK_SETTINGS,
        color: '#FF0000',
        opacity: 100,
        size: 30,
        horizontalSpacing: 10,
        verticalSpacing: 5,
      },
    }),
  );
  let clearInk = 0;
  let paintedInk = 0;
  for (let y = 0; y < 100; y++)
    for (let x = 0; x < 200; x++) {
      const p = px(picture, x, y);
      if (x < 100 && p[3] > 0) clearInk++;
      if (x >= 100 && p[1] < 200) paintedInk++;
    }
  return {
    name: 'the editor watermark covers the screenshot but not its transparent pixels',
    ok: clearInk === 0 && paintedInk > 50,
    detail: `${clearInk} pixels inked where the image is clear, ${paintedInk} where it is painted`,
  };
}

async function circleCropAndMovedShape(): Promise<CaseResult> {
  const shot = solid(800, 600, '#3060C0');
  const cut = await cropImage(shot.toDataURL(), 200, 100, 400, 400, true);
  const image = new Image();
  image.src = cut.dataUrl;
  await image.decode();
  const store = testStore('editor');
  store.addShape({
    ...shapeAt('s', 0),
    x: 250,
    y: 150,
    width: 40,
    height: 40,
    opacity: 100,
    fill: { type: 'solid', color: '#FF0000' },
  } as never);
  const moved = croppedLists(store.getState(), { x: cut.x, y: cut.y });
  const picture = pictureData(
    renderEditorPicture({
      screenshot: image,
      width: cut.width,
      height: cut.height,
      lists: lists(moved.items),
      spotlights: [],
      zooms: [],
    }),
  );
  const corner = px(picture, 2, 2);
  const centre = px(picture, 200, 200);
  const shape = px(picture, 70, 70);
  const ok =
    cut.width === 400 &&
    cut.height === 400 &&
    corner[3] === 0 &&
    centre.join() === '48,96,192,255' &&
    shape[0] > 200 &&
    shape[2] < 60;
  return {
    name: 'a circle crop clears its corners, and a shape at (250, 150) is drawn at (50, 50) after a crop at (200, 100)',
    ok,
    detail: `size ${cut.width}x${cut.height}, corner ${corner}, centre ${centre}, shape ${shape}`,
  };
}

async function exportLeavesSelectionOut(): Promise<CaseResult> {
  // The canvas draws selection frames and handles on its interaction layer; the export is built
  // from the items alone, at the screenshot's size whatever the zoom.
  const W = 300;
  const H = 200;
  const shot = solid(W, H, '#FFFFFF');
  const shape = shapeAt('s', 1, {
    x: 100,
    y: 60,
    width: 100,
    height: 80,
    opacity: 100,
    fill: { type: 'solid', color: '#00AA00' },
  });
  const frames = new ManualFrames();
  const engine = new CanvasRenderer({ requestFrame: frames.request, cancelFrame: frames.cancel, deviceRatio: () => 1 });
  const dyn = document.createElement('canvas');
  const state = {
    width: W,
    height: H,
    displayWidth: W * 2,
    displayHeight: H * 2,
    viewTransform: { effectiveScale: 2, offsetX: 0, offsetY: 0 },
    allDrawables: [shape],
    shapes: [shape],
    selectedShapeId: 's',
    selectedShape: shape,
    selectedIds: new Set<string>(),
    selectedTool: 'select',
  } as unknown as RenderState;
  engine.renderDynamic(dyn.getContext('2d')!, dyn, state);
  const marks = dyn.getContext('2d')!.getImageData(0, 0, dyn.width, dyn.height);
  let handleInk = 0;
  for (let i = 3; i < marks.data.length; i += 4) if (marks.data[i] > 0) handleInk++;
  const picture = renderEditorPicture({
    screenshot: shot,
    width: W,
    height: H,
    lists: lists([shape]),
    spotlights: [],
    zooms: [],
  });
  const d = pictureData(picture);
  // Just outside the shape's corner, where the frame and its handles are on screen.
  const nearCorner = [px(d, 97, 57), px(d, 203, 143), px(d, 150, 57)].map((p) => p.join());
  const ok =
    handleInk > 0 && picture.width === W && picture.height === H && nearCorner.every((p) => p === '255,255,255,255');
  return {
    name: 'an export taken with a shape selected at zoom 2 is the image size and has no frame or handles',
    ok,
    detail: `marks on screen ${handleInk} px; export ${picture.width}x${picture.height}, around the corners ${nearCorner.join(' | ')}`,
  };
}

/**
 * The editor's layers as the view stacks them: the screenshot, the scene canvas, the watermark
 * layer (stamped only where the screenshot has pixels) and the interaction canvas on top.
 */
function screenOf(
  items: Drawable[],
  overlays: { spotlights: Spotlight[]; zooms: ZoomInset[] },
  width: number,
  height: number,
  screenshot: HTMLCanvasElement,
  mark: typeof DEFAULT_WATERMARK_SETTINGS,
): ImageData {
  const frames = new ManualFrames();
  const engine = new CanvasRenderer({ requestFrame: frames.request, cancelFrame: frames.cancel, deviceRatio: () => 1 });
  const state = {
    width,
    height,
    displayWidth: width,
    displayHeight: height,
    viewTransform: { effectiveScale: 1, offsetX: 0, offsetY: 0 },
    allDrawables: items,
    screenshotImg: screenshot,
    selectedIds: new Set<string>(),
    selectedTool: 'select',
    ...overlays,
  } as unknown as RenderState;
  const scene = document.createElement('canvas');
  engine.renderStatic(scene.getContext('2d')!, scene, state);
  const dyn = document.createElement('canvas');
  engine.renderDynamic(dyn.getContext('2d')!, dyn, state);
  const stamp = solid(width, height, '#000000');
  const wctx = stamp.getContext('2d')!;
  wctx.clearRect(0, 0, width, height);
  drawWatermark(wctx, width, height, mark);
  wctx.globalCompositeOperation = 'destination-in';
  wctx.drawImage(screenshot, 0, 0);
  const shown = solid(width, height, '#000000');
  const sctx = shown.getContext('2d')!;
  sctx.clearRect(0, 0, width, height);
  for (const layer of [screenshot, scene, stamp, dyn]) sctx.drawImage(layer, 0, 0);
  return sctx.getImageData(0, 0, width, height);
}

async function insetsAboveSpotlightAndWatermark(): Promise<CaseResult> {
  const W = 300;
  const H = 200;
  const shot = solid(W, H, '#FFFFFF');
  const bitmap = solid(120, 80, '#0000FF');
  const zooms: ZoomInset[] = [
    {
      id: 'z',
      sourceRect: { x: 0, y: 0, width: 60, height: 40 },
      displayRect: { x: 150, y: 100, width: 120, height: 80 },
      bitmap,
    },
  ];
  const spotlights: Spotlight[] = [
    { id: 'sp', x: 10, y: 10, width: 40, height: 40, shape: 'rectangle', dimOpacity: 60 },
  ];
  // A dense red stamp that would show on the inset if it were drawn over it.
  const mark = {
    ...DEFAULT_WATERMARK_SETTINGS,
    color: '#FF0000',
    opacity: 100,
    size: 30,
    horizontalSpacing: 5,
    verticalSpacing: 2,
  };
  const note = shapeAt('n', 1, {
    x: 200,
    y: 20,
    width: 60,
    height: 40,
    opacity: 100,
    fill: { type: 'solid', color: '#00AA00' },
  });
  const screen = screenOf([note], { spotlights, zooms }, W, H, shot, mark);
  const exported = pictureData(
    renderEditorPicture({
      screenshot: shot,
      width: W,
      height: H,
      lists: lists([note]),
      spotlights,
      zooms,
      watermark: mark,
    }),
  );
  const count = (d: ImageData) => {
    let off = 0;
    for (let y = 104; y < 176; y++) for (let x = 154; x < 266; x++) if (px(d, x, y).join() !== '0,0,255,255') off++;
    return off;
  };
  // The note, drawn after the spotlight, lies outside its hole: the dimming covers it like every item.
  const dimmedNote = (d: ImageData) => px(d, 230, 40)[1] < 120;
  const offScreen = count(screen);
  const offExport = count(exported);
  return {
    name: 'magnifier insets lie above the spotlight dimming and the watermark, on the canvas and in the export',
    ok: offScreen === 0 && offExport === 0 && dimmedNote(screen) && dimmedNote(exported),
    detail: `inset pixels changed: screen ${offScreen}, export ${offExport}; note ${px(screen, 230, 40)} / ${px(exported, 230, 40)}`,
  };
}

export const EDITOR_CASES: (() => Promise<CaseResult>)[] = [
  turnedStrokeSameOnCanvasAndExport,
  eraserKeepsTheScreenshotOnCanvasAndExport,
  watermarkLeavesTransparencyAlone,
  circleCropAndMovedShape,
  exportLeavesSelectionOut,
  insetsAboveSpotlightAndWatermark,
];
