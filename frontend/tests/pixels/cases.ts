// Pixel checks of the item painters, run in Chromium by run.mjs. Each case draws on a fresh
// canvas and reports whether the pixels show the intended look.
import { arrowAt, shapeAt, textAt } from '../../src/engine/model/testing';
import type { LineStroke } from '../../src/engine/model';
import { drawArrow, drawLine, drawShape, drawTextItem, getTextItemBounds } from '../../src/engine/render';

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
  drawArrow(ctx, arrowAt('a', 1, { startX: 20, startY: 50, endX: 170, endY: 50, width: 12, headType: 'thin', color: '#0000FF', opacity: 50 }));
  const data = ctx.getImageData(0, 0, 200, 100);
  const overlap = alphaAt(data, 165, 50);
  const shaft = alphaAt(data, 90, 50);
  const max = maxAlpha(data);
  const ok = Math.abs(overlap - HALF) <= ROUNDING && Math.abs(shaft - HALF) <= ROUNDING && max <= HALF + ROUNDING;
  return { name: 'arrow at 50% opacity has even alpha where head and shaft overlap', ok, detail: `overlap ${overlap}, shaft ${shaft}, max ${max}` };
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
    { name: 'elbow double-ended', over: { routeType: 'elbow' as const, sourcePort: 'e' as const, targetPort: 'w' as const, startX: 20, startY: 30, endX: 250, endY: 130, doubleEnded: true, headType: 'standard' as const } },
    { name: 'head none', over: { startX: 20, startY: 80, endX: 250, endY: 40, headType: 'none' as const } },
    { name: 'dashed', over: { startX: 20, startY: 80, endX: 250, endY: 120, style: 'dashed' as const, headType: 'notched' as const } },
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
  return { name: 'semi-transparent arrows cover the pixels of the opaque ones, each once', ok, detail: details.join('; ') };
}

function gradientArrowAtHalfOpacity(): CaseResult {
  const ctx = canvas(200, 100);
  const gradient = { angle: 0, stops: [{ color: '#FF0000', position: 0 }, { color: '#0000FF', position: 100 }] };
  drawArrow(ctx, arrowAt('a', 1, { startX: 20, startY: 50, endX: 170, endY: 50, width: 12, headType: 'standard', gradient, opacity: 50 }));
  const data = ctx.getImageData(0, 0, 200, 100);
  const max = maxAlpha(data);
  const shaft = alphaAt(data, 90, 50);
  return { name: 'gradient arrow at 50% opacity is drawn at half alpha', ok: Math.abs(shaft - HALF) <= ROUNDING && max <= HALF + ROUNDING, detail: `shaft ${shaft}, max ${max}` };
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
    gradient: { angle: 0, stops: [{ color: '#00FF00', position: 0 }, { color: '#00FF00', position: 100 }] },
  } as LineStroke;
  drawLine(ctx, line);
  const a = alphaAt(ctx.getImageData(0, 0, 200, 40), 100, 20);
  return { name: 'gradient line at 50% opacity is drawn at half alpha', ok: Math.abs(a - HALF) <= ROUNDING, detail: `alpha ${a}` };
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
  return { name: 'dotted border is round dots 2 widths apart', ok, detail: `${dots.length} dots (expected ${expectedDots}), dot lengths ${dots.map((r) => r.length).join(',')}, gaps ${gaps.map((r) => r.length).join(',')}` };
}

function multiLineText(): CaseResult {
  const ctx = canvas(300, 140, '#FFFFFF');
  const item = textAt('t', 1, { text: 'Hello\nwide world\nend', x: 10, y: 30, fontSize: 20, fontFamily: 'sans-serif', color: '#000000' });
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
  const ok = bands === 3 && Math.abs(box.height - 3 * 24) < 1e-9 && secondLineRight > widest(30 - 6) && box.width >= secondLineRight - 10 - 2;
  return { name: 'multi-line text item draws and measures every line', ok, detail: `ink bands ${bands}, box ${box.width.toFixed(1)} x ${box.height.toFixed(1)}, second line reaches x ${secondLineRight}` };
}

function roundedRectangleOpacity(): CaseResult {
  const ctx = canvas(120, 120);
  const gradient = { angle: 0, stops: [{ color: '#00FF00', position: 0 }, { color: '#00FF00', position: 100 }] };
  drawShape(ctx, shapeAt('s', 1, { type: 'rectangle', x: 10, y: 10, width: 100, height: 100, opacity: 50, fill: { type: 'gradient', color: '#00FF00', gradient }, border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'transparent', color: '#000000' } } }));
  const a = alphaAt(ctx.getImageData(0, 0, 120, 120), 60, 60);
  return { name: 'gradient shape fill follows the shape opacity', ok: Math.abs(a - HALF) <= ROUNDING, detail: `alpha ${a}` };
}

const CASES = [arrowAtHalfOpacity, halfOpacityShapesMatchOpaque, gradientArrowAtHalfOpacity, gradientLineAtHalfOpacity, dottedBorder, multiLineText, roundedRectangleOpacity];

declare global {
  interface Window {
    __ready: boolean;
    runPixelCases: () => CaseResult[];
  }
}

window.runPixelCases = () =>
  CASES.map((c) => {
    try {
      return c();
    } catch (e) {
      return { name: c.name, ok: false, detail: `threw ${(e as Error).message}` };
    }
  });
window.__ready = true;
