// The watermark painted from one repeating tile against the copy-by-copy painting it replaced,
// on the dialog's densest values and on the defaults.
import {
  DEFAULT_WATERMARK_SETTINGS,
  drawWatermark,
  type WatermarkSettings,
} from "../../../frontend/src/editor";
import { drawCopyByCopy } from "../../../frontend/tests/pixels/export/watermarkCases";
import { exposeBench } from '../pageHost';

type Painter = (
  ctx: CanvasRenderingContext2D,
  w: number,
  h: number,
  s: WatermarkSettings,
) => void;

function time(
  w: number,
  h: number,
  s: WatermarkSettings,
  paint: Painter,
  runs: number,
): number[] {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  const ctx = c.getContext("2d") as CanvasRenderingContext2D;
  // The first touch allocates the backing store; not the painter's cost.
  ctx.fillRect(0, 0, 1, 1);
  ctx.getImageData(0, 0, 1, 1);
  const out: number[] = [];
  for (let i = 0; i < runs; i++) {
    ctx.clearRect(0, 0, w, h);
    const started = performance.now();
    paint(ctx, w, h, s);
    ctx.getImageData(0, 0, 1, 1);
    out.push(performance.now() - started);
  }
  c.width = 1;
  return out;
}

const median = (xs: number[]) =>
  [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (xs: number[]) =>
  `median ${median(xs).toFixed(0)} ms of ${xs.length}`;

async function run(): Promise<string[]> {
  const dense = {
    ...DEFAULT_WATERMARK_SETTINGS,
    text: ".",
    size: 8,
    horizontalSpacing: 0,
    verticalSpacing: 0,
    rotation: 30,
  };
  const defaults = { ...DEFAULT_WATERMARK_SETTINGS };
  const out: string[] = [];
  out.push(
    `defaults, 1920 x 1080: now ${ms(time(1920, 1080, defaults, drawWatermark, 5))}, before (copy by copy) ${ms(time(1920, 1080, defaults, drawCopyByCopy, 5))}`,
  );
  out.push(
    `".", size 8, spacing 0, 30 deg, 7680 x 4320: now ${ms(time(7680, 4320, dense, drawWatermark, 3))}`,
  );
  out.push(`   before (copy by copy) ${ms(time(7680, 4320, dense, drawCopyByCopy, 1))}`);
  out.push(
    `same on 16384 x 16384: now ${ms(time(16384, 16384, dense, drawWatermark, 1))}`,
  );
  return out;
}

exposeBench('runWatermarkBench', run);
