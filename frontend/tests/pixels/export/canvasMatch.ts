// An export looks like its canvas: the render engine's scene of a mixed set of items and the
// export's overlay of the same items, compared pixel by pixel.
import { arrowAt, penAt, shapeAt, textAt } from '../../../src/engine/model/testing';
import {
  allDrawables,
  isShapeItem,
  type Drawable,
  type EffectRegion,
  type HighlighterStroke,
  type LineStroke,
  type ShapeItem,
} from '../../../src/engine/model';
import { CanvasRenderer, isComplexShape, ManualFrames, type RenderState } from '../../../src/engine/renderer';
import { exportAnnotationsAsOverlay } from '../../../src/engine/export';
import { getIndexBounds } from '../../../src/engine/kinds';

interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
}

const W = 480;
const H = 320;
const pts = (xs: [number, number][]) => xs.map(([x, y], i) => ({ x, y, pressure: 0.5, timestamp: i }));

function scene(): Drawable[] {
  const base = shapeAt('x', 0);
  const shapes: ShapeItem[] = [
    shapeAt('s1', 1, { x: 20, y: 20, width: 120, height: 70, opacity: 100, text: 'Boxed label' }),
    shapeAt('s2', 2, {
      type: 'circle',
      x: 170,
      y: 30,
      width: 90,
      height: 90,
      opacity: 60,
      fill: { type: 'solid', color: '#E95E5E' },
    }),
    shapeAt('s3', 3, {
      type: 'triangle',
      x: 300,
      y: 20,
      width: 140,
      height: 110,
      opacity: 100,
      text: 'three sides hold this text',
      border: { ...base.border, width: 3, type: 'dashed' },
    }),
    shapeAt('s4', 4, {
      type: 'polygon',
      x: 40,
      y: 180,
      width: 110,
      height: 90,
      rotation: 25,
      opacity: 100,
      fill: {
        type: 'gradient',
        color: '#359E92',
        gradient: {
          angle: 45,
          stops: [
            { color: '#359E92', position: 0 },
            { color: '#2897DC', position: 100 },
          ],
        },
      },
    }),
    shapeAt('s5', 5, {
      type: 'sticky-note',
      x: 330,
      y: 180,
      width: 120,
      height: 110,
      opacity: 100,
      fill: { type: 'solid', color: '#FCF281' },
      text: 'note',
    }),
  ];
  const highlighter: HighlighterStroke = {
    id: 'h1',
    zIndex: 8,
    type: 'highlighter',
    points: pts([
      [30, 140],
      [120, 150],
      [220, 140],
    ]),
    color: '#FFD000',
    width: 18,
    opacity: 40,
    tipStyle: 'round',
  };
  const line: LineStroke = {
    id: 'l1',
    zIndex: 9,
    type: 'line',
    startX: 200,
    startY: 280,
    endX: 300,
    endY: 200,
    style: 'dotted',
    width: 4,
    color: '#7035CC',
    opacity: 100,
    endCap: 'arrow',
  };
  const blur: EffectRegion = {
    id: 'e1',
    zIndex: 12,
    type: 'effect',
    effectType: 'pixelate',
    points: pts([
      [180, 200],
      [260, 230],
    ]),
    strokeWidth: 30,
    opacity: 100,
    blurRadius: 8,
    pixelSize: 8,
    redactColor: '#000000',
  };
  return allDrawables({
    shapes,
    penStrokes: [
      penAt('p1', 6, {
        points: pts([
          [160, 150],
          [200, 170],
          [240, 150],
          [280, 175],
        ]),
        width: 5,
        color: '#147E42',
        opacity: 100,
      }),
    ],
    highlighterStrokes: [highlighter],
    lineStrokes: [line],
    arrowStrokes: [arrowAt('a1', 10, { startX: 150, startY: 60, endX: 300, endY: 90, width: 3 })],
    textItems: [textAt('t1', 11, { x: 180, y: 300, text: 'Note text', fontSize: 20, color: '#BE1A64' })],
    whiteboardImages: [],
    effectRegions: [blur],
  });
}

function screenshotCanvas(): HTMLCanvasElement {
  const c = document.createElement('canvas');
  c.width = W;
  c.height = H;
  const ctx = c.getContext('2d')!;
  for (let x = 0; x < W; x += 16) {
    ctx.fillStyle = x % 32 ? '#2266AA' : '#AA6622';
    ctx.fillRect(x, 0, 16, H);
  }
  return c;
}

export async function exportLooksLikeItsCanvas(): Promise<CaseResult> {
  const items = scene();
  const shot = screenshotCanvas();
  const frames = new ManualFrames();
  const engine = new CanvasRenderer({ requestFrame: frames.request, cancelFrame: frames.cancel, deviceRatio: () => 1 });
  const canvas = document.createElement('canvas');
  const ctx = canvas.getContext('2d')!;
  const state: RenderState = {
    width: W,
    height: H,
    displayWidth: W,
    displayHeight: H,
    viewTransform: { effectiveScale: 1, offsetX: 0, offsetY: 0 },
    allDrawables: items,
    shapes: items.filter(
      (d) => !['arrow', 'effect', 'pen', 'line', 'text', 'highlighter'].includes(d.type),
    ) as ShapeItem[],
    screenshotImg: shot,
    selectedTool: 'select',
  } as RenderState;
  engine.renderStatic(ctx, canvas, state);
  const byCanvas = ctx.getImageData(0, 0, W, H);

  const pick = <T extends Drawable>(type: string) =>
    items.filter((d) =>
      type === 'shape' ? !['arrow', 'effect', 'pen', 'line', 'text', 'highlighter'].includes(d.type) : d.type === type,
    ) as T[];
  const url = await exportAnnotationsAsOverlay({
    width: W,
    height: H,
    items: {
      shapes: pick('shape'),
      penStrokes: pick('pen'),
      highlighterStrokes: pick('highlighter'),
      lineStrokes: pick('line'),
      arrowStrokes: pick('arrow'),
      textItems: pick('text'),
      effectRegions: pick('effect'),
    },
    effectSource: shot,
  });
  const image = new Image();
  image.src = url;
  await image.decode();
  const out = document.createElement('canvas');
  out.width = W;
  out.height = H;
  const octx = out.getContext('2d')!;
  octx.drawImage(image, 0, 0);
  const byExport = octx.getImageData(0, 0, W, H);

  // The canvas draws costly shapes (turned, gradient, patterned border) from cached bitmaps with
  // softer edges; inside their boxes the ink is compared in total, elsewhere pixel by pixel, where
  // a pixel differs when nothing within one pixel of it in the other image is close.
  const cached = items
    .filter((d): d is ShapeItem => isShapeItem(d) && isComplexShape(d))
    .map((d) => getIndexBounds(d)!);
  const inCached = (x: number, y: number) =>
    cached.some((b) => x >= b.x - 2 && x <= b.x + b.width + 2 && y >= b.y - 2 && y <= b.y + b.height + 2);
  const close = (a: ImageData, i: number, b: ImageData, x: number, y: number) => {
    for (let dy = -1; dy <= 1; dy++)
      for (let dx = -1; dx <= 1; dx++) {
        const nx = x + dx;
        const ny = y + dy;
        if (nx < 0 || ny < 0 || nx >= W || ny >= H) continue;
        const j = (ny * W + nx) * 4;
        let d = 0;
        for (let k = 0; k < 4; k++) d = Math.max(d, Math.abs(a.data[i + k] - b.data[j + k]));
        if (d <= 24) return true;
      }
    return false;
  };
  let inked = 0;
  let differing = 0;
  let cachedInkCanvas = 0;
  let cachedInkExport = 0;
  for (let i = 0; i < byCanvas.data.length; i += 4) {
    const x = (i / 4) % W;
    const y = Math.floor(i / 4 / W);
    if (inCached(x, y)) {
      cachedInkCanvas += byCanvas.data[i + 3];
      cachedInkExport += byExport.data[i + 3];
      continue;
    }
    if (byCanvas.data[i + 3] > 0 || byExport.data[i + 3] > 0) inked++;
    if (!close(byCanvas, i, byExport, x, y) || !close(byExport, i, byCanvas, x, y)) differing++;
  }
  const inkRatio = cachedInkExport / Math.max(1, cachedInkCanvas);
  const share = differing / Math.max(1, inked);
  return {
    name: 'an export of items matches the render engine canvas of the same items',
    ok: inked > 10000 && share < 0.01 && cached.length === 2 && Math.abs(inkRatio - 1) < 0.05,
    detail: `${differing} of ${inked} drawn pixels differ (${(share * 100).toFixed(2)}%); ink of cached shapes ${inkRatio.toFixed(3)} of the canvas's`,
  };
}
