// Pixel checks of the item painters, and the option bars pressed in a real DOM, run in Chromium
// (run.mjs) and WebKitGTK (run-webkit.mjs). Each drawing case draws on a fresh
// canvas and reports whether the pixels show the intended look.
import { arrowAt, penAt, shapeAt, textAt } from '../../src/engine/model/testing';
import type { Drawable, HighlighterStroke, LineStroke } from '../../src/engine/model';
import { beginPaint, drawArrow, drawLine, drawShape, drawTextItem } from '../../src/engine/render';
import { drawItem } from '../../src/engine/kinds';
import { getTextItemBounds } from '../../src/engine/geometry/textLayout';
import { EFFECT_CASES } from './effectCases';
import { RENDERER_CASES } from './rendererCases';
import { UI_CASES } from './uiCases';

interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
}

function canvas(width: number, height: number, background?: string): CanvasRenderingContext2D {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  const ctx = c.getContext('2d') as CanvasRenderingContext2D;
  if (background) {
    ctx.fillStyle = background;
    ctx.fillRect(0, 0, width, height);
  }
  return ctx;
}

const alphaAt = (data: ImageData, x: number, y: number) => data.data[(y * data.width + x) * 4 + 3];

function maxAlpha(data: ImageData): number {
  let max = 0;
  for (let i = 3; i < data.data.length; i += 4) if (data.data[i] > max) max = data.data[i];
  return max;
}

/** Half opacity is alpha 127 or 128 once rounded. */
const HALF = 128;
const ROUNDING = 2;

function arrowAtHalfOpacity(): CaseResult {
  const ctx = canvas(200, 100);
  // A thin chevron head on a thick shaft: the shaft runs almost to the tip, right through the head.
  drawArrow(
    ctx,
    arrowAt('a', 1, {
      startX: 20,
      startY: 50,
      endX: 170,
      endY: 50,
      width: 12,
      headType: 'thin',
      color: '#0000FF',
      opacity: 50,
    }),
  );
  const data = ctx.getImageData(0, 0, 200, 100);
  const overlap = alphaAt(data, 165, 50);
  const shaft = alphaAt(data, 90, 50);
  const max = maxAlpha(data);
  const ok = Math.abs(overlap - HALF) <= ROUNDING && Math.abs(shaft - HALF) <= ROUNDING && max <= HALF + ROUNDING;
  return {
    name: 'arrow at 50% opacity has even alpha where head and shaft overlap',
    ok,
    detail: `overlap ${overlap}, shaft ${shaft}, max ${max}`,
  };
}

/** Pixels with alpha above `threshold`. */
function coverage(data: ImageData, threshold: number): number {
  let n = 0;
  for (let i = 3; i < data.data.length; i += 4) if (data.data[i] > threshold) n++;
  return n;
}

function halfOpacityShapesMatchOpaque(): CaseResult {
  const details: string[] = [];
  let ok = true;
  const variants = [
    {
      name: 'elbow double-ended',
      over: {
        routeType: 'elbow' as const,
        sourcePort: 'e' as const,
        targetPort: 'w' as const,
        startX: 20,
        startY: 30,
        endX: 250,
        endY: 130,
        doubleEnded: true,
        headType: 'standard' as const,
      },
    },
    { name: 'head none', over: { startX: 20, startY: 80, endX: 250, endY: 40, headType: 'none' as const } },
    {
      name: 'dashed',
      over: { startX: 20, startY: 80, endX: 250, endY: 120, style: 'dashed' as const, headType: 'notched' as const },
    },
    { name: 'block head', over: { startX: 250, startY: 20, endX: 30, endY: 140, headType: 'block' as const } },
  ];
  for (const v of variants) {
    const opaque = canvas(300, 160);
    const half = canvas(300, 160);
    drawArrow(opaque, arrowAt('a', 1, { width: 10, color: '#000000', opacity: 100, ...v.over }));
    drawArrow(half, arrowAt('a', 1, { width: 10, color: '#000000', opacity: 50, ...v.over }));
    const a = coverage(opaque.getImageData(0, 0, 300, 160), 200);
    const dataHalf = half.getImageData(0, 0, 300, 160);
    const b = coverage(dataHalf, 100);
    const max = maxAlpha(dataHalf);
    const same = Math.abs(a - b) <= a * 0.02 && max <= HALF + ROUNDING;
    ok &&= same;
    details.push(`${v.name}: ${a} vs ${b} px, max ${max}`);
  }
  return {
    name: 'semi-transparent arrows cover the pixels of the opaque ones, each once',
    ok,
    detail: details.join('; '),
  };
}

function gradientArrowAtHalfOpacity(): CaseResult {
  const ctx = canvas(200, 100);
  const gradient = {
    angle: 0,
    stops: [
      { color: '#FF0000', position: 0 },
      { color: '#0000FF', position: 100 },
    ],
  };
  drawArrow(
    ctx,
    arrowAt('a', 1, {
      startX: 20,
      startY: 50,
      endX: 170,
      endY: 50,
      width: 12,
      headType: 'standard',
      gradient,
      opacity: 50,
    }),
  );
  const data = ctx.getImageData(0, 0, 200, 100);
  const max = maxAlpha(data);
  const shaft = alphaAt(data, 90, 50);
  return {
    name: 'gradient arrow at 50% opacity is drawn at half alpha',
    ok: Math.abs(shaft - HALF) <= ROUNDING && max <= HALF + ROUNDING,
    detail: `shaft ${shaft}, max ${max}`,
  };
}

function gradientLineAtHalfOpacity(): CaseResult {
  const ctx = canvas(200, 40);
  const line = {
    id: 'l',
    zIndex: 1,
    type: 'line',
    startX: 10,
    startY: 20,
    endX: 190,
    endY: 20,
    style: 'solid',
    width: 8,
    color: '#000000',
    opacity: 50,
    gradient: {
      angle: 0,
      stops: [
        { color: '#00FF00', position: 0 },
        { color: '#00FF00', position: 100 },
      ],
    },
  } as LineStroke;
  drawLine(ctx, line);
  const a = alphaAt(ctx.getImageData(0, 0, 200, 40), 100, 20);
  return {
    name: 'gradient line at 50% opacity is drawn at half alpha',
    ok: Math.abs(a - HALF) <= ROUNDING,
    detail: `alpha ${a}`,
  };
}

function dottedBorder(): CaseResult {
  const ctx = canvas(300, 100);
  const b = 4;
  drawShape(
    ctx,
    shapeAt('s', 1, {
      type: 'rectangle',
      x: 10,
      y: 10,
      width: 280,
      height: 80,
      opacity: 100,
      fill: { type: 'transparent', color: '#FFFFFF' },
      border: { width: b, type: 'dotted', roundness: 0, fill: { type: 'solid', color: '#FF0000' } },
    }),
  );
  const data = ctx.getImageData(0, 0, 300, 100);
  // Walk the middle of the top border, away from the corners.
  const y = 10 + b / 2;
  const runs: { on: boolean; length: number }[] = [];
  for (let x = 40; x < 260; x++) {
    const on = alphaAt(data, x, y) > 128;
    const last = runs[runs.length - 1];
    if (last && last.on === on) last.length++;
    else runs.push({ on, length: 1 });
  }
  const inner = runs.slice(1, -1);
  const dots = inner.filter((r) => r.on);
  const gaps = inner.filter((r) => !r.on);
  // 1-unit dashes with round caps of radius b/2 are dots about 1 + b wide, 1 + 2b apart.
  const period = 1 + 2 * b;
  const expectedDots = Math.floor(220 / period);
  const ok =
    Math.abs(dots.length - expectedDots) <= 1 &&
    dots.every((r) => r.length >= b - 1 && r.length <= b + 2) &&
    gaps.every((r) => r.length >= b - 2 && r.length <= b + 1) &&
    alphaAt(data, 150, 50) === 0;
  return {
    name: 'dotted border is round dots 2 widths apart',
    ok,
    detail: `${dots.length} dots (expected ${expectedDots}), dot lengths ${dots.map((r) => r.length).join(',')}, gaps ${gaps.map((r) => r.length).join(',')}`,
  };
}

function multiLineText(): CaseResult {
  const ctx = canvas(300, 140, '#FFFFFF');
  const item = textAt('t', 1, {
    text: 'Hello\nwide world\nend',
    x: 10,
    y: 30,
    fontSize: 20,
    fontFamily: 'sans-serif',
    color: '#000000',
  });
  drawTextItem(ctx, item);
  const data = ctx.getImageData(0, 0, 300, 140);
  const inkRows: boolean[] = [];
  for (let y = 0; y < 140; y++) {
    let ink = false;
    for (let x = 0; x < 300 && !ink; x++) if (data.data[(y * 300 + x) * 4] < 128) ink = true;
    inkRows.push(ink);
  }
  let bands = 0;
  for (let y = 0; y < 140; y++) if (inkRows[y] && (y === 0 || !inkRows[y - 1])) bands++;
  // The second line is the widest; ink must reach past the first line's end.
  const widest = (row: number) => {
    let right = 0;
    for (let x = 0; x < 300; x++) if (data.data[(row * 300 + x) * 4] < 128) right = x;
    return right;
  };
  const box = getTextItemBounds(item);
  const secondLineRight = widest(30 + 24 - 6);
  const ok =
    bands === 3 &&
    Math.abs(box.height - 3 * 24) < 1e-9 &&
    secondLineRight > widest(30 - 6) &&
    box.width >= secondLineRight - 10 - 2;
  return {
    name: 'multi-line text item draws and measures every line',
    ok,
    detail: `ink bands ${bands}, box ${box.width.toFixed(1)} x ${box.height.toFixed(1)}, second line reaches x ${secondLineRight}`,
  };
}

function roundedRectangleOpacity(): CaseResult {
  const ctx = canvas(120, 120);
  const gradient = {
    angle: 0,
    stops: [
      { color: '#00FF00', position: 0 },
      { color: '#00FF00', position: 100 },
    ],
  };
  drawShape(
    ctx,
    shapeAt('s', 1, {
      type: 'rectangle',
      x: 10,
      y: 10,
      width: 100,
      height: 100,
      opacity: 50,
      fill: { type: 'gradient', color: '#00FF00', gradient },
      border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'transparent', color: '#000000' } },
    }),
  );
  const a = alphaAt(ctx.getImageData(0, 0, 120, 120), 60, 60);
  return {
    name: 'gradient shape fill follows the shape opacity',
    ok: Math.abs(a - HALF) <= ROUNDING,
    detail: `alpha ${a}`,
  };
}

/** Draws `items` as the render engine does: one paint state shared by the whole frame. */
function drawFrame(ctx: CanvasRenderingContext2D, items: readonly Drawable[]): void {
  const state = beginPaint(ctx);
  for (const item of items) drawItem(ctx, item, { state });
  state.end();
}

const lineAt = (id: string, zIndex: number, over: Partial<LineStroke>): LineStroke => ({
  id,
  zIndex,
  type: 'line',
  startX: 0,
  startY: 0,
  endX: 100,
  endY: 0,
  style: 'solid',
  width: 4,
  color: '#000000',
  opacity: 100,
  ...over,
});

const noBorder = {
  width: 0,
  type: 'solid' as const,
  roundness: 0,
  fill: { type: 'transparent' as const, color: '#000000' },
};

function stateDoesNotLeak(): CaseResult {
  const ctx = canvas(300, 200);
  drawFrame(ctx, [
    lineAt('dashed', 1, { startX: 10, startY: 20, endX: 290, endY: 20, style: 'dashed' }),
    lineAt('solid', 2, { startX: 10, startY: 40, endX: 290, endY: 40 }),
    shapeAt('turned', 3, {
      x: 180,
      y: 80,
      width: 40,
      height: 40,
      rotation: 45,
      opacity: 20,
      border: { width: 3, type: 'dotted', roundness: 0, fill: { type: 'solid', color: '#000000' } },
    }),
    shapeAt('square', 4, {
      x: 20,
      y: 100,
      width: 60,
      height: 40,
      rotation: 0,
      opacity: 100,
      fill: { type: 'solid', color: '#0000FF' },
      border: noBorder,
    }),
    penAt('pen', 5, {
      points: [
        { x: 10, y: 180, pressure: 0.5, timestamp: 0 },
        { x: 290, y: 180, pressure: 0.5, timestamp: 1 },
      ],
      width: 4,
      color: '#FF0000',
      opacity: 100,
      smoothing: 0,
    }),
  ]);
  const data = ctx.getImageData(0, 0, 300, 200);
  let gaps = 0;
  for (let x = 20; x < 280; x++) if (alphaAt(data, x, 40) < 200) gaps++;
  const inCorner = alphaAt(data, 21, 101);
  const outside = alphaAt(data, 19, 99);
  const pen = alphaAt(data, 150, 180);
  const ok = gaps === 0 && inCorner === 255 && outside === 0 && pen === 255;
  return {
    name: 'a solid line after a dashed one is solid; an upright opaque shape after a turned faint one is upright and opaque',
    ok,
    detail: `gaps in the solid line ${gaps}, square corner alpha ${inCorner} / outside ${outside}, pen alpha ${pen}`,
  };
}

/** Items of every kind that each set a good deal of drawing state. */
function stateHungryItems(): Drawable[] {
  const gradient = {
    angle: 30,
    stops: [
      { color: '#FF0000', position: 0 },
      { color: '#0000FF', position: 100 },
    ],
  };
  return [
    shapeAt('s1', 1, {
      type: 'triangle',
      x: 20,
      y: 20,
      width: 120,
      height: 90,
      rotation: 20,
      opacity: 60,
      text: 'Label that wraps',
      textUnderline: true,
      border: { width: 6, type: 'dashed', roundness: 10, fill: { type: 'solid', color: '#222222' } },
    }),
    penAt('p1', 2, {
      points: [0, 1, 2, 3, 4, 5].map((k) => ({ x: 40 + k * 25, y: 140 + (k % 2) * 20, pressure: 0.5, timestamp: k })),
      width: 7,
      opacity: 50,
      smoothing: 50,
      rotation: 15,
    }),
    arrowAt('a1', 3, {
      startX: 200,
      startY: 30,
      endX: 380,
      endY: 120,
      style: 'dotted',
      width: 6,
      opacity: 40,
      headType: 'standard',
      doubleEnded: true,
    }),
    textAt('t1', 4, {
      text: 'Two\nlines',
      x: 220,
      y: 170,
      fontSize: 26,
      rotation: 30,
      underline: true,
      backgroundColor: '#FFEE00',
      opacity: 70,
    }),
    shapeAt('s2', 5, {
      type: 'circle',
      x: 60,
      y: 190,
      width: 140,
      height: 80,
      opacity: 100,
      fill: { type: 'gradient', color: '#00FF00', gradient },
      text: 'A word far too wide for it',
      textAlign: 'left',
      border: { width: 4, type: 'dotted', roundness: 0, fill: { type: 'solid', color: '#000000' } },
    }),
    lineAt('l1', 6, {
      startX: 20,
      startY: 290,
      endX: 380,
      endY: 250,
      style: 'dashed',
      width: 5,
      opacity: 60,
      gradient,
    }),
    arrowAt('a2', 7, {
      startX: 380,
      startY: 200,
      endX: 250,
      endY: 290,
      style: 'solid',
      width: 5,
      opacity: 50,
      headType: 'thin',
    }),
    shapeAt('s3', 8, {
      type: 'polygon',
      x: 280,
      y: 210,
      width: 100,
      height: 70,
      rotation: 0,
      opacity: 100,
      text: 'Hex',
      textBold: true,
      textBackgroundColor: '#AAFFAA',
      border: { width: 2, type: 'solid', roundness: 0, fill: { type: 'solid', color: '#000000' } },
    }),
    penAt('p2', 9, { points: [{ x: 300, y: 20, pressure: 0.5, timestamp: 0 }], width: 12, opacity: 100 }),
    textAt('t2', 10, { text: 'plain', x: 20, y: 20, fontSize: 14, gradient, strikethrough: true }),
  ];
}

function maxDifference(a: ImageData, b: ImageData): number {
  let max = 0;
  for (let i = 0; i < a.data.length; i++) max = Math.max(max, Math.abs(a.data[i] - b.data[i]));
  return max;
}

function framedMatchesItemByItem(): CaseResult {
  const details: string[] = [];
  let ok = true;
  const setups: [string, (ctx: CanvasRenderingContext2D) => void][] = [
    ['plain', () => {}],
    [
      'zoomed out and faded',
      (ctx) => {
        ctx.setTransform(0.7, 0, 0, 0.7, 15.5, 9.25);
        ctx.globalAlpha = 0.8;
      },
    ],
  ];
  for (const [name, setup] of setups) {
    const framed = canvas(400, 300);
    const single = canvas(400, 300);
    setup(framed);
    setup(single);
    const before = {
      t: framed.getTransform().toString(),
      alpha: framed.globalAlpha,
      dash: framed.getLineDash().join(),
      cap: framed.lineCap,
      join: framed.lineJoin,
      fill: framed.fillStyle,
      font: framed.font,
    };
    drawFrame(framed, stateHungryItems());
    for (const item of stateHungryItems()) drawItem(single, item);
    const after = {
      t: framed.getTransform().toString(),
      alpha: framed.globalAlpha,
      dash: framed.getLineDash().join(),
      cap: framed.lineCap,
      join: framed.lineJoin,
      fill: framed.fillStyle,
      font: framed.font,
    };
    const restored = JSON.stringify(before) === JSON.stringify(after);
    framed.setTransform(1, 0, 0, 1, 0, 0);
    single.setTransform(1, 0, 0, 1, 0, 0);
    // Compositing a scratch area can round a channel differently from run to run; a leaked
    // state shows as whole strokes of another width, dash, colour or turn.
    const diff = maxDifference(framed.getImageData(0, 0, 400, 300), single.getImageData(0, 0, 400, 300));
    ok &&= restored && diff <= 2;
    details.push(`${name}: max channel difference ${diff}, context given back ${restored}`);
  }
  return {
    name: 'a frame sharing one paint state draws what item-by-item drawing draws, and gives the context back',
    ok,
    detail: details.join('; '),
  };
}

function overflowingShapeTextIsClipped(): CaseResult {
  const ctx = canvas(300, 200);
  const x = 20;
  const y = 20;
  const w = 120;
  const h = 60;
  drawFrame(ctx, [
    shapeAt('s', 1, {
      type: 'rectangle',
      x,
      y,
      width: w,
      height: h,
      opacity: 100,
      fill: { type: 'transparent', color: '#FFFFFF' },
      border: noBorder,
      text: 'Supercalifragilistic\nlines\nof\ntext\nhere',
      textFontSize: 20,
      textColor: '#000000',
    }),
  ]);
  const data = ctx.getImageData(0, 0, 300, 200);
  const p = 8;
  let outside = 0;
  let nearEdges = 0;
  for (let py = 0; py < 200; py++) {
    for (let px = 0; px < 300; px++) {
      if (alphaAt(data, px, py) === 0) continue;
      const inside = px >= x + p - 1 && px <= x + w - p && py >= y + p - 1 && py <= y + h - p;
      if (!inside) outside++;
      else if (px >= x + w - p - 3 || py <= y + p + 2 || py >= y + h - p - 3) nearEdges++;
    }
  }
  return {
    name: 'shape text that overflows its inner area is cut at it',
    ok: outside === 0 && nearEdges > 0,
    detail: `ink outside the inner area ${outside} px, ink at its edges ${nearEdges} px`,
  };
}

function highlighterInAFrameKeepsTheFrameState(): CaseResult {
  const ctx = canvas(200, 200);
  ctx.fillStyle = '#FFFFFF';
  ctx.fillRect(0, 0, 200, 200);
  ctx.setTransform(0.5, 0, 0, 0.5, 10, 20);
  ctx.globalAlpha = 0.9;
  // A single point draws a disc: at item (100, 100), width 40, it lands at device (60, 70), radius 10.
  const highlighter = {
    id: 'h',
    zIndex: 3,
    type: 'highlighter',
    points: [{ x: 100, y: 100, pressure: 0.5, timestamp: 0 }],
    color: '#FFFF00',
    width: 40,
    opacity: 40,
  } as unknown as HighlighterStroke;
  drawFrame(ctx, [
    shapeAt('s', 1, {
      x: 300,
      y: 300,
      width: 40,
      height: 40,
      rotation: 30,
      opacity: 20,
      border: { width: 3, type: 'dotted', roundness: 0, fill: { type: 'solid', color: '#000000' } },
    }),
    lineAt('l', 2, { style: 'dashed', startX: 300, startY: 0, endX: 380, endY: 0 }),
    highlighter,
  ]);
  const [r, g, b] = ctx.getImageData(60, 70, 1, 1).data;
  const [, , outsideBlue] = ctx.getImageData(60, 84, 1, 1).data;
  // Yellow multiplied into white at 0.4 x 0.9 leaves blue at 255 x (1 - 0.36) = 163.
  const ok = r === 255 && g === 255 && Math.abs(b - 163) <= 2 && outsideBlue === 255;
  return {
    name: 'a highlighter in a frame is drawn under the frame transform and alpha',
    ok,
    detail: `rgb ${r},${g},${b}; outside blue ${outsideBlue}`,
  };
}

const CASES = [
  arrowAtHalfOpacity,
  halfOpacityShapesMatchOpaque,
  gradientArrowAtHalfOpacity,
  gradientLineAtHalfOpacity,
  dottedBorder,
  multiLineText,
  roundedRectangleOpacity,
  stateDoesNotLeak,
  framedMatchesItemByItem,
  overflowingShapeTextIsClipped,
  highlighterInAFrameKeepsTheFrameState,
  ...EFFECT_CASES,
  ...RENDERER_CASES,
  ...UI_CASES,
];

declare global {
  interface Window {
    __ready: boolean;
    runPixelCases: () => Promise<CaseResult[]>;
  }
}

window.runPixelCases = async () => {
  const results: CaseResult[] = [];
  for (const c of CASES) {
    try {
      results.push(await c());
    } catch (e) {
      results.push({ name: c.name, ok: false, detail: `threw ${(e as Error).message}` });
    }
  }
  return results;
};
window.__ready = true;

// In the WebKitGTK runner there is no driver to ask: the page runs its cases and posts them.
const host = (window as unknown as { webkit?: { messageHandlers?: { done?: { postMessage(v: string): void } } } })
  .webkit;
if (host?.messageHandlers?.done) {
  const done = host.messageHandlers.done;
  setTimeout(async () => done.postMessage(JSON.stringify(await window.runPixelCases())), 0);
}
