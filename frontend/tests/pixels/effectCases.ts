// Pixel checks of effect regions, spotlights and highlighter compositing: the looks that depend
// on the browser engine's compositing and filters.
import type { EffectRegion, HighlighterStroke, ShapeItem, Spotlight, StrokePoint } from '../../src/engine/model';
import { drawShape } from '../../src/engine/render/shape';
import { hasNativeBlur, setNativeBlurForTesting } from '../../src/engine/render/blur';
import { drawEffectRegion } from '../../src/engine/render/effects';
import { drawHighlighterStroke } from '../../src/engine/render/highlighter';
import { drawSpotlightDimming } from '../../src/engine/render/spotlight';

export interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
}

function canvas(width: number, height: number): CanvasRenderingContext2D {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  return c.getContext('2d', { willReadFrequently: true }) as CanvasRenderingContext2D;
}

const pt = (x: number, y: number): StrokePoint => ({ x, y, pressure: 0.5, timestamp: 0 });

const region = (over: Partial<EffectRegion>): EffectRegion => ({
  id: 'fx',
  zIndex: 1,
  type: 'effect',
  effectType: 'blur',
  points: [pt(20, 50), pt(180, 50)],
  strokeWidth: 60,
  opacity: 100,
  blurRadius: 4,
  pixelSize: 10,
  redactColor: '#000000',
  ...over,
});

/** Black left half, white right half. */
function edgeCanvas(): CanvasRenderingContext2D {
  const ctx = canvas(200, 100);
  ctx.fillStyle = '#FFFFFF';
  ctx.fillRect(0, 0, 200, 100);
  ctx.fillStyle = '#000000';
  ctx.fillRect(0, 0, 100, 100);
  return ctx;
}

const red = (ctx: CanvasRenderingContext2D, x: number, y: number) => ctx.getImageData(x, y, 1, 1).data[0];

export function blurSoftensAnEdgeAlike(): CaseResult {
  const native = hasNativeBlur();
  const draw = (useNative: boolean | undefined, blurRadius: number) => {
    setNativeBlurForTesting(useNative);
    const ctx = edgeCanvas();
    drawEffectRegion(ctx, region({ blurRadius }));
    return ctx;
  };
  try {
    const details: string[] = [];
    let ok = true;
    // A small radius runs the kernel itself, a larger one the three box blurs.
    for (const radius of [4, 12]) {
      const script = draw(false, radius);
      const soft = [97, 99, 101, 103].map((x) => red(script, x, 50));
      const rising = soft.every((v, i) => i === 0 || v > soft[i - 1]) && soft[0] > 5 && soft[3] < 250;
      const untouched = red(script, 100, 5) === 255 && red(script, 99, 5) === 0;
      let diff = 0;
      if (native) {
        const filtered = draw(true, radius);
        const a = filtered.getImageData(0, 0, 200, 100).data;
        const b = script.getImageData(0, 0, 200, 100).data;
        for (let i = 0; i < a.length; i++) diff = Math.max(diff, Math.abs(a[i] - b[i]));
      }
      ok = ok && rising && untouched && diff <= 10;
      details.push(
        `radius ${radius}: across the edge ${soft.join(',')}, outside the brush untouched ${untouched}, filter vs script max difference ${diff}`,
      );
    }
    return {
      name: 'blur softens an edge under its brush only, the same with the filter and in script',
      ok,
      detail: `native filter ${native}; ${details.join('; ')}`,
    };
  } finally {
    setNativeBlurForTesting(undefined);
  }
}

export function pixelateMakesBlocks(): CaseResult {
  const ctx = canvas(200, 100);
  const g = ctx.createLinearGradient(0, 0, 200, 0);
  g.addColorStop(0, '#000000');
  g.addColorStop(1, '#FFFFFF');
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, 200, 100);
  const before = red(ctx, 61, 50) !== red(ctx, 78, 50);
  // A pixel size of 1 is drawn with 2; 20 gives blocks 20 wide from the region's left edge.
  drawEffectRegion(
    ctx,
    region({ effectType: 'pixelate', pixelSize: 20, points: [pt(40, 50), pt(160, 50)], strokeWidth: 40 }),
  );
  // The region's box starts at x 20 (40 less half the brush); blocks span 20-40, 40-60, 60-80, …
  const inBlock = [61, 65, 70, 78].map((x) => red(ctx, x, 50));
  const sameBlock = inBlock.every((v) => v === inBlock[0]);
  const nextBlock = red(ctx, 82, 50) !== inBlock[0];
  return {
    name: 'pixelate turns a gradient into square blocks of the pixel size',
    ok: before && sameBlock && nextBlock,
    detail: `one block ${inBlock.join(',')}, the next ${red(ctx, 82, 50)}`,
  };
}

export function redactPatterns(): CaseResult {
  const results: string[] = [];
  let ok = true;
  for (const pattern of ['solid', 'dots', 'lines'] as const) {
    const ctx = canvas(100, 100);
    drawEffectRegion(
      ctx,
      region({ effectType: 'redact', redactPattern: pattern, points: [pt(50, 50)], strokeWidth: 60 }),
    );
    const data = ctx.getImageData(0, 0, 100, 100).data;
    let inside = 0;
    let painted = 0;
    let outside = 0;
    for (let y = 0; y < 100; y++) {
      for (let x = 0; x < 100; x++) {
        const a = data[(y * 100 + x) * 4 + 3];
        const d = Math.hypot(x + 0.5 - 50, y + 0.5 - 50);
        if (d < 28) {
          inside++;
          if (a > 128) painted++;
        } else if (d > 31 && a > 0) outside++;
      }
    }
    const share = painted / inside;
    const fits = pattern === 'solid' ? share > 0.99 : share > 0.05 && share < 0.8;
    ok = ok && fits && outside === 0;
    results.push(`${pattern}: ${(share * 100).toFixed(0)}% painted, ${outside} px outside`);
  }
  return { name: 'a one-point redaction is a plain disc, or a disc of dots or lines', ok, detail: results.join('; ') };
}

export function spotlightHolesEvenOdd(): CaseResult {
  const ctx = canvas(200, 100);
  const spot = (id: string, x: number, dim: number): Spotlight => ({
    id,
    x,
    y: 20,
    width: 60,
    height: 60,
    shape: 'rectangle',
    dimOpacity: dim,
  });
  drawSpotlightDimming(ctx, [spot('a', 20, 50), spot('b', 60, 90)], { x: 0, y: 0, width: 200, height: 100 });
  const alpha = (x: number, y: number) => ctx.getImageData(x, y, 1, 1).data[3];
  const dim = alpha(5, 5);
  const hole = alpha(40, 50);
  const overlap = alpha(70, 50);
  const secondHole = alpha(110, 50);
  const ok = Math.abs(dim - 128) <= 1 && hole === 0 && secondHole === 0 && Math.abs(overlap - 128) <= 1;
  return {
    name: "spotlights dim at the first one's strength, clear their holes and dim their overlap again",
    ok,
    detail: `outside ${dim}, hole ${hole}, second hole ${secondHole}, overlap ${overlap}`,
  };
}

export function highlighterMultiplies(): CaseResult {
  const ctx = canvas(200, 100);
  ctx.fillStyle = '#FFFFFF';
  ctx.fillRect(0, 0, 200, 100);
  const stroke = (id: string, y: number): HighlighterStroke => ({
    id,
    zIndex: 1,
    type: 'highlighter',
    points: [pt(20, y), pt(180, y)],
    color: '#00A0FF',
    width: 20,
    opacity: 50,
    tipStyle: 'round',
  });
  drawHighlighterStroke(ctx, stroke('a', 40));
  drawHighlighterStroke(ctx, stroke('b', 55));
  const px = (y: number) => Array.from(ctx.getImageData(100, y, 1, 1).data.slice(0, 3));
  const single = px(33);
  const both = px(47);
  // On white, multiply leaves the colour at its opacity: 255 - 0.5 x (255 - c).
  const expected = [128, 208, 255];
  const singleOk = single.every((v, i) => Math.abs(v - expected[i]) <= 2);
  const darker = both[0] < single[0] - 20 && both[1] < single[1] - 10;
  return {
    name: 'a highlighter shows its colour at its opacity on white, and two overlapping darken',
    ok: singleOk && darker,
    detail: `one ${single.join(',')}, both ${both.join(',')}`,
  };
}

/**
 * A file may hold many blur regions of the widest radius on large strokes; each region's work is
 * bounded, so they draw in seconds and still hide what lies under them.
 */
export function widestBlursDrawInSeconds(): CaseResult {
  const native = hasNativeBlur();
  try {
    const details: string[] = [];
    let ok = true;
    for (const useNative of native ? [false, true] : [false]) {
      setNativeBlurForTesting(useNative);
      const ctx = canvas(1600, 1600);
      // Fine stripes: a blur leaves an even grey; untreated they alternate black and white.
      for (let x = 0; x < 1600; x += 8) {
        ctx.fillStyle = '#000000';
        ctx.fillRect(x, 0, 4, 1600);
        ctx.fillStyle = '#FFFFFF';
        ctx.fillRect(x + 4, 0, 4, 1600);
      }
      const started = performance.now();
      for (let i = 0; i < 6; i++) {
        drawEffectRegion(
          ctx,
          region({
            points: [pt(50, 50), pt(1550, 1550), pt(50, 1550), pt(1550, 50)],
            strokeWidth: 400,
            blurRadius: 1000,
          }),
        );
      }
      const ms = performance.now() - started;
      const under = [0, 1, 2, 3, 4, 5, 6, 7].map((dx) => red(ctx, 800 + dx, 800));
      const spread = Math.max(...under) - Math.min(...under);
      const outside = [red(ctx, 800, 2), red(ctx, 804, 2)];
      ok = ok && ms < 3000 && spread <= 40 && outside[0] === 0 && outside[1] === 255;
      details.push(
        `${useNative ? 'filter' : 'script'}: ${Math.round(ms)} ms, under the brush ${under.join(',')}, outside ${outside.join(',')}`,
      );
    }
    return {
      name: 'six blurs of radius 1000 on strokes 400 wide over 1500 draw in seconds',
      ok,
      detail: details.join('; '),
    };
  } finally {
    setNativeBlurForTesting(undefined);
  }
}

export const EFFECT_CASES: (() => CaseResult)[] = [
  blurSoftensAnEdgeAlike,
  widestBlursDrawInSeconds,
  pixelateMakesBlocks,
  redactPatterns,
  spotlightHolesEvenOdd,
  highlighterMultiplies,
];

export function calloutsDrawnByTheShapePainter(): CaseResult {
  const ctx = canvas(200, 120);
  const base = {
    zIndex: 1,
    type: 'callout',
    rotation: 0,
    fill: { type: 'solid', color: 'transparent' },
    opacity: 100,
    border: { width: 0, type: 'solid', roundness: 0, fill: { type: 'solid', color: 'transparent' } },
  };
  // A status badge stretched to twice its natural height (40.8 x 68) fills the whole box.
  const status = {
    ...base,
    id: 'st',
    x: 10,
    y: 10,
    width: 40.8,
    height: 68,
    calloutMode: 'status',
    calloutVariant: 'approved',
  } as unknown as ShapeItem;
  const number = {
    ...base,
    id: 'n',
    x: 100,
    y: 10,
    width: 36,
    height: 36,
    calloutMode: 'number',
    calloutNumber: 7,
  } as unknown as ShapeItem;
  drawShape(ctx, status);
  drawShape(ctx, number);
  const px = (x: number, y: number) => Array.from(ctx.getImageData(x, y, 1, 1).data);
  const badgeTop = px(30, 12);
  const badgeBottom = px(14, 75);
  // The dashed circle of radius 12 about (118, 28), in the fallback red.
  let ring = 0;
  for (let a = 0; a < 360; a += 5) {
    const [r, , , al] = px(
      Math.round(118 + 12 * Math.cos((a * Math.PI) / 180)),
      Math.round(28 + 12 * Math.sin((a * Math.PI) / 180)),
    );
    if (al > 100 && r > 180) ring++;
  }
  const badgeOk = badgeTop[1] > 120 && badgeTop[3] === 255 && badgeBottom[3] === 255;
  return {
    name: 'callouts are drawn: a stretched status badge fills its box, a number sits in a dashed ring',
    ok: badgeOk && ring > 20 && ring < 72,
    detail: `badge top ${badgeTop.join(',')}, bottom ${badgeBottom.join(',')}, ring samples inked ${ring} of 72`,
  };
}

EFFECT_CASES.push(calloutsDrawnByTheShapePainter);
