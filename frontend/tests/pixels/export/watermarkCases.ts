// The watermark filled from one tile, against the copy-by-copy painting it replaced: the same
// pixels for the settings people use, and bounded time for the dense settings that used to take
// seconds on a large export.
import {
  DEFAULT_WATERMARK_SETTINGS,
  drawWatermark,
  mergeWatermarkSettings,
  type WatermarkSettings,
} from '../../../src/editor';

interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
}

/** The painting before tiles: every copy drawn where the grid puts it, turned about its anchor. */
export function drawCopyByCopy(ctx: CanvasRenderingContext2D, width: number, height: number, raw: WatermarkSettings) {
  const s = mergeWatermarkSettings(raw, DEFAULT_WATERMARK_SETTINGS);
  ctx.save();
  ctx.font = `${s.size}px ${s.font}`;
  ctx.fillStyle = s.color;
  ctx.globalAlpha = s.opacity / 100;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  const tw = ctx.measureText(s.text).width;
  const stepX = Math.max(1, s.horizontalSpacing + tw);
  const stepY = Math.max(1, s.verticalSpacing + s.size);
  const d = Math.sqrt(width * width + height * height);
  const reach = Math.sqrt(tw * tw + s.size * s.size) / 2 + 1;
  const firstX = -d + Math.max(0, Math.floor((d - reach) / stepX)) * stepX;
  const firstY = -d + Math.max(0, Math.floor((d - reach) / stepY)) * stepY;
  const base = ctx.getTransform();
  const turn = (s.rotation * Math.PI) / 180;
  for (let y = firstY; y < Math.min(height + d, height + reach); y += stepY) {
    for (let x = firstX; x < Math.min(width + d, width + reach); x += stepX) {
      ctx.setTransform(base);
      ctx.translate(x, y);
      ctx.rotate(turn);
      ctx.fillText(s.text, 0, 0);
    }
  }
  ctx.restore();
}

function paint(width: number, height: number, scale: number, draw: (ctx: CanvasRenderingContext2D) => void): ImageData {
  const c = document.createElement('canvas');
  c.width = Math.round(width * scale);
  c.height = Math.round(height * scale);
  const ctx = c.getContext('2d') as CanvasRenderingContext2D;
  ctx.setTransform(scale, 0, 0, scale, 0, 0);
  draw(ctx);
  return ctx.getImageData(0, 0, c.width, c.height);
}

/** Mean alpha difference (0-255) over the pixels either painting inks, and the share of those that
 *  differ by more than a quarter of full alpha. Edges of glyphs drawn once into a tile and of
 *  glyphs drawn in place round their coverage differently by a few units. */
function compare(a: ImageData, b: ImageData): { mean: number; off: number; inked: number } {
  let sum = 0;
  let off = 0;
  let inked = 0;
  for (let i = 3; i < a.data.length; i += 4) {
    const diff = Math.abs(a.data[i] - b.data[i]);
    sum += diff;
    if (a.data[i] > 0 || b.data[i] > 0) {
      inked++;
      if (diff > 64) off++;
    }
  }
  return { mean: inked ? sum / inked : 0, off: inked ? off / inked : 0, inked };
}

/** The largest difference in total ink between matching 32 x 32 blocks, relative to the larger:
 *  a grid shifted or spaced differently shows at once, glyph edges rasterised apart do not. */
function blockInkDifference(a: ImageData, b: ImageData): number {
  let worst = 0;
  for (let by = 0; by + 32 <= a.height; by += 32) {
    for (let bx = 0; bx + 32 <= a.width; bx += 32) {
      let sa = 0;
      let sb = 0;
      for (let y = by; y < by + 32; y++) {
        for (let x = bx; x < bx + 32; x++) {
          const i = (y * a.width + x) * 4 + 3;
          sa += a.data[i];
          sb += b.data[i];
        }
      }
      const larger = Math.max(sa, sb);
      if (larger > 32 * 32 * 8) worst = Math.max(worst, Math.abs(sa - sb) / larger);
    }
  }
  return worst;
}

const mark = (over: Partial<WatermarkSettings>): WatermarkSettings => ({
  ...DEFAULT_WATERMARK_SETTINGS,
  color: '#FF0000',
  opacity: 100,
  ...over,
});

async function tiledMatchesCopyByCopy(): Promise<CaseResult[]> {
  const table: { name: string; w: number; h: number; scale: number; over: Partial<WatermarkSettings> }[] = [
    { name: 'the defaults', w: 800, h: 500, scale: 1, over: {} },
    { name: 'turned 30 degrees', w: 800, h: 500, scale: 1, over: { rotation: 30 } },
    {
      name: 'size 40 turned -45, spacing 20',
      w: 640,
      h: 480,
      scale: 1,
      over: { size: 40, rotation: -45, horizontalSpacing: 20, verticalSpacing: 20 },
    },
    { name: 'on a double-density canvas', w: 500, h: 300, scale: 2, over: { rotation: 15, text: 'Confidential' } },
    { name: 'shown at 37 % in the editor', w: 1920, h: 1080, scale: 0.37, over: { size: 48, rotation: 90 } },
    {
      name: 'opacity 40 on an odd size',
      w: 333,
      h: 217,
      scale: 1,
      over: { opacity: 40, size: 13, horizontalSpacing: 7, verticalSpacing: 3, rotation: 180 },
    },
    // Dense enough to be drawn from a tile: the copies stand on the same grid, but the tile is
    // sampled once more on its way to the area, which moves glyph edges at 8 px by part of a pixel.
    {
      name: 'dense: size 8 without spacing',
      w: 1600,
      h: 1000,
      scale: 1,
      over: { size: 8, horizontalSpacing: 0, verticalSpacing: 0 },
    },
    {
      name: 'dense: size 10 turned 30, spacing 2',
      w: 1200,
      h: 800,
      scale: 1,
      over: { size: 10, rotation: 30, horizontalSpacing: 2, verticalSpacing: 2 },
    },
    {
      name: 'dense: on a double-density canvas',
      w: 800,
      h: 600,
      scale: 2,
      over: { size: 8, rotation: -20, horizontalSpacing: 0, verticalSpacing: 0, text: 'Draft' },
    },
  ];
  return table.map(({ name, w, h, scale, over }) => {
    const s = mark(over);
    const before = paint(w, h, scale, (ctx) => drawCopyByCopy(ctx, w, h, s));
    const after = paint(w, h, scale, (ctx) => drawWatermark(ctx, w, h, s));
    const { mean, off, inked } = compare(before, after);
    const blocks = blockInkDifference(before, after);
    const dense = name.startsWith('dense');
    return {
      name: `the watermark paints as copy by copy did: ${name}`,
      ok: inked > 0 && (dense ? blocks < 0.1 : mean < 16 && off < 0.01),
      detail: `mean alpha difference ${mean.toFixed(2)} where inked, ${(off * 100).toFixed(2)} % of ${inked} inked pixels differ by more than 64, ink of 32-pixel blocks within ${(blocks * 100).toFixed(1)} %`,
    };
  });
}

/** The dialog's densest values on an 8K export: before tiles 11.8 s in WebKitGTK. */
async function denseWatermarkOn8kIsQuick(): Promise<CaseResult> {
  const s = mark({ text: '.', size: 8, horizontalSpacing: 0, verticalSpacing: 0, rotation: 30 });
  const c = document.createElement('canvas');
  c.width = 7680;
  c.height = 4320;
  const ctx = c.getContext('2d') as CanvasRenderingContext2D;
  // The first touch makes the 130 MB backing store: not the watermark's cost.
  ctx.fillRect(0, 0, 1, 1);
  ctx.getImageData(0, 0, 1, 1);
  ctx.clearRect(0, 0, 1, 1);
  const started = performance.now();
  drawWatermark(ctx, 7680, 4320, s);
  ctx.getImageData(0, 0, 1, 1);
  const ms = performance.now() - started;
  const long = mark({ text: 'W'.repeat(1_000_000), size: 8, horizontalSpacing: 0, rotation: 30 });
  const startedLong = performance.now();
  drawWatermark(ctx, 7680, 4320, long);
  ctx.getImageData(0, 0, 1, 1);
  const msLong = performance.now() - startedLong;
  const probe = ctx.getImageData(3840, 2160, 64, 64).data;
  let inked = 0;
  for (let i = 3; i < probe.length; i += 4) if (probe[i] > 0) inked++;
  c.width = 1;
  // The old way on a sixteenth of the area, in the same run: its cost grows with the area, and a
  // loaded machine slows both alike.
  const small = document.createElement('canvas');
  small.width = 1920;
  small.height = 1080;
  const sctx = small.getContext('2d') as CanvasRenderingContext2D;
  sctx.fillRect(0, 0, 1, 1);
  sctx.getImageData(0, 0, 1, 1);
  const startedOld = performance.now();
  drawCopyByCopy(sctx, 1920, 1080, s);
  sctx.getImageData(0, 0, 1, 1);
  const msOldFull = (performance.now() - startedOld) * 16;
  return {
    name: 'a dot at size 8 without spacing, turned 30 degrees, fills 7680 x 4320 quicker than copy by copy',
    // The margin is the benchmark's to show; a loaded machine narrows it here.
    ok: ms < msOldFull && msLong < 10_000 && inked > 0,
    detail: `dot ${Math.round(ms)} ms (copy by copy about ${Math.round(msOldFull)} ms), a million characters ${Math.round(msLong)} ms, ${inked} inked of 4096 probed`,
  };
}

export const WATERMARK_CASES = [tiledMatchesCopyByCopy, denseWatermarkOn8kIsQuick];
