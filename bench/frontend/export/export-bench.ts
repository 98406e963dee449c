// Export of an annotated full-screen capture: a 1920 x 1080 screenshot with 200 mixed items to
// PNG, JPEG, WebP and PDF. Each figure is the median of several runs after a warm-up, from the
// data URL of the screenshot to the bytes of the file.
import type { Drawable, EffectRegion, HighlighterStroke, ItemLists } from '../../../frontend/src/engine/model';
import { bytesAreOfType, dataUrlBytes, encodeAs, exportImageWithShapes, pdfOfImage } from '../../../frontend/src/editor';
import { mixedScene, random } from '../scene';
import { exposeBench } from '../pageHost';

const WIDTH = 1920;
const HEIGHT = 1080;
const RUNS = 5;

/** Something like a desktop: window chrome, rows of text, a photo-like area and flat panels. */
function screenshot(): string {
  const c = document.createElement('canvas');
  c.width = WIDTH;
  c.height = HEIGHT;
  const ctx = c.getContext('2d')!;
  const rnd = random(11);
  ctx.fillStyle = '#ECEFF3';
  ctx.fillRect(0, 0, WIDTH, HEIGHT);
  ctx.fillStyle = '#2B2F36';
  ctx.fillRect(0, 0, WIDTH, 36);
  ctx.fillStyle = '#FFFFFF';
  ctx.fillRect(260, 60, 1100, 960);
  ctx.fillStyle = '#222222';
  ctx.font = '15px sans-serif';
  for (let row = 0; row < 44; row++) {
    const words = Array.from({ length: 6 + Math.floor(rnd() * 10) }, () => 'lorem ipsum dolor sit amet consectetur'.split(' ')[Math.floor(rnd() * 6)]);
    ctx.fillText(words.join(' '), 290, 100 + row * 21);
  }
  const photo = ctx.createImageData(460, 420);
  for (let y = 0; y < 420; y++)
    for (let x = 0; x < 460; x++) {
      const i = (y * 460 + x) * 4;
      const n = rnd() * 24;
      photo.data[i] = 90 + x / 4 + n;
      photo.data[i + 1] = 120 + y / 5 + n;
      photo.data[i + 2] = 160 - x / 8 + n;
      photo.data[i + 3] = 255;
    }
  ctx.putImageData(photo, 1420, 80);
  ctx.fillStyle = '#D9DEE5';
  for (let i = 0; i < 12; i++) ctx.fillRect(20, 70 + i * 60, 220, 44);
  return c.toDataURL('image/png');
}

function items(): ItemLists {
  const lists = mixedScene(186, WIDTH, HEIGHT);
  const rnd = random(5);
  const highlighters: HighlighterStroke[] = [];
  const effects: EffectRegion[] = [];
  for (let i = 0; i < 14; i++) {
    const x = rnd() * (WIDTH - 200);
    const y = rnd() * (HEIGHT - 60);
    const points = Array.from({ length: 12 }, (_, k) => ({ x: x + k * 12, y: y + Math.sin(k) * 6, pressure: 0.5, timestamp: k }));
    const zIndex = 300 + i;
    if (i < 8) highlighters.push({ id: `hl_${i}`, zIndex, type: 'highlighter', points, color: '#FFD000', width: 18, opacity: 40, tipStyle: 'round' });
    else
      effects.push({ id: `fx_${i}`, zIndex, type: 'effect', effectType: (['blur', 'pixelate', 'redact'] as const)[i % 3], points, strokeWidth: 30, opacity: 100, blurRadius: 10, pixelSize: 10, redactColor: '#000000' });
  }
  return { ...lists, highlighterStrokes: highlighters, effectRegions: effects };
}

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function timed(run: () => Promise<unknown>): Promise<number> {
  await run();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    await run();
    times.push(performance.now() - t);
  }
  return median(times);
}

export interface ExportBenchResult {
  lines: string[];
  /** The PNG export, for the capture back end to encode the same pixels. */
  png: string;
}

async function runExportBench(): Promise<ExportBenchResult> {
  const source = screenshot();
  const l = items();
  const count = (Object.values(l) as Drawable[][]).reduce((n, list) => n + (list?.length ?? 0), 0);
  const exportAs = (format: 'png' | 'jpeg') =>
    exportImageWithShapes({ image: source, items: { shapes: l.shapes, penStrokes: l.penStrokes, highlighterStrokes: l.highlighterStrokes, lineStrokes: l.lineStrokes, arrowStrokes: l.arrowStrokes, textItems: l.textItems, effectRegions: l.effectRegions }, format: format });
  let png = '';
  let jpeg = '';
  const pngMs = await timed(async () => (png = await exportAs('png')));
  const jpegMs = await timed(async () => (jpeg = await exportAs('jpeg')));
  const nativeWebp = bytesAreOfType(dataUrlBytes(document.createElement('canvas').toDataURL('image/webp')), 'image/webp');
  let webpBytes = 0;
  const webpMs = await timed(async () => {
    const data = await exportAs('png');
    if (nativeWebp) webpBytes = (await encodeAs(data, 'image/webp')).length;
    else {
      // The page's share of the shell's encoding: decode the export and read its pixels.
      const image = new Image();
      image.src = data;
      await image.decode();
      const c = document.createElement('canvas');
      c.width = WIDTH;
      c.height = HEIGHT;
      const ctx = c.getContext('2d')!;
      ctx.drawImage(image, 0, 0);
      ctx.getImageData(0, 0, WIDTH, HEIGHT);
    }
  });
  let pdfBytes = 0;
  const pdfMs = await timed(async () => (pdfBytes = (await pdfOfImage(await exportAs('png'), WIDTH, HEIGHT)).length));
  const kb = (n: number) => `${(n / 1024).toFixed(0)} KiB`;
  return {
    png,
    lines: [
      `${WIDTH}x${HEIGHT} screenshot, ${count} items, median of ${RUNS} runs after a warm-up`,
      `PNG  ${pngMs.toFixed(0)} ms  ${kb(dataUrlBytes(png).length)}`,
      `JPEG ${jpegMs.toFixed(0)} ms  ${kb(dataUrlBytes(jpeg).length)}`,
      nativeWebp
        ? `WebP ${webpMs.toFixed(0)} ms  ${kb(webpBytes)} (PNG export, then the canvas's WebP encoder at 0.95)`
        : `WebP ${webpMs.toFixed(0)} ms in the page (PNG export, decode, pixels read) + the shell's encoder below`,
      `PDF  ${pdfMs.toFixed(0)} ms  ${kb(pdfBytes)} (PNG export, then one page of the image)`,
    ],
  };
}

exposeBench('runExportBench', runExportBench);
