// Checks of the watermark and the image and PDF export, run in WebKitGTK and headless Chromium.
// Each case draws or exports, decodes what came out and reports whether it looks as intended.
// PDF bytes go back to the runner, which reads them with a PDF reader.
import { penAt, shapeAt } from '../../../src/engine/model/testing';
import type { EffectRegion, ScreenshotImage, ShapeItem } from '../../../src/engine/model';
import { drawShape } from '../../../src/engine/render';
import {
  applyWatermarkToImage,
  copyImageToClipboard,
  DEFAULT_WATERMARK_SETTINGS,
  downloadImage,
  drawWatermark,
  encodeAs,
  exportImageWithShapes,
  exportWhiteboardAsImage,
  bytesAreOfType,
  dataUrlBytes,
  pdfOfImage,
  exportWhiteboardAsPDF,
  type WatermarkSettings,
} from '../../../src/editor';
import { preloadScreenshotImages } from '../../../src/engine/export';
import { createFakeShell } from '../../../src/core/fake-shell';
import { setShellTransport } from '../../../src/core/transport';
import { bytesToBase64 } from '../../../src/projects/base64';
import { DIALOG_CASES } from './dialogCases';
import { exportLooksLikeItsCanvas } from './canvasMatch';
import { EDITOR_CASES } from './editorCases';
import { WATERMARK_CASES } from './watermarkCases';

interface CaseResult {
  name: string;
  ok: boolean;
  detail: string;
  /** Base64 PDF for the runner to read back, with the page size it should have in points. */
  pdf?: { base64: string; width: number; height: number };
}

function canvas(width: number, height: number): { canvas: HTMLCanvasElement; ctx: CanvasRenderingContext2D } {
  const c = document.createElement('canvas');
  c.width = width;
  c.height = height;
  return { canvas: c, ctx: c.getContext('2d') as CanvasRenderingContext2D };
}

/** A data URL of a solid image; `clearLeft` leaves the left half transparent. */
function solidImage(width: number, height: number, colour: string, clearLeft = false): string {
  const { canvas: c, ctx } = canvas(width, height);
  ctx.fillStyle = colour;
  ctx.fillRect(clearLeft ? width / 2 : 0, 0, clearLeft ? width / 2 : width, height);
  return c.toDataURL('image/png');
}

async function pixels(dataUrl: string): Promise<ImageData> {
  const image = new Image();
  image.src = dataUrl;
  await image.decode();
  const { ctx } = canvas(image.naturalWidth, image.naturalHeight);
  ctx.drawImage(image, 0, 0);
  return ctx.getImageData(0, 0, image.naturalWidth, image.naturalHeight);
}

const at = (d: ImageData, x: number, y: number) =>
  Array.from(d.data.subarray((y * d.width + x) * 4, (y * d.width + x) * 4 + 4));

/** Pixels inside the rectangle whose alpha is above 0. */
function inked(d: ImageData, x0: number, y0: number, w: number, h: number): number {
  let n = 0;
  for (let y = y0; y < y0 + h; y++) for (let x = x0; x < x0 + w; x++) if (d.data[(y * d.width + x) * 4 + 3] > 0) n++;
  return n;
}

const mark = (over: Partial<WatermarkSettings> = {}): WatermarkSettings => ({
  ...DEFAULT_WATERMARK_SETTINGS,
  color: '#FF0000',
  opacity: 100,
  ...over,
});

async function watermarkCoversCornersAt45(): Promise<CaseResult> {
  const w = 900;
  const h = 160;
  const { ctx } = canvas(w, h);
  drawWatermark(ctx, w, h, mark({ rotation: 45, size: 20, horizontalSpacing: 20, verticalSpacing: 10 }));
  const d = ctx.getImageData(0, 0, w, h);
  // Boxes of one grid period: a corner holds about as much ink as the middle once copies anchored
  // outside the image reach in; a grid that starts at the image's edge leaves the corners thin.
  const bw = 100;
  const bh = 60;
  const middle = inked(d, (w - bw) / 2, (h - bh) / 2, bw, bh);
  const corners = [
    inked(d, 0, 0, bw, bh),
    inked(d, w - bw, 0, bw, bh),
    inked(d, 0, h - bh, bw, bh),
    inked(d, w - bw, h - bh, bw, bh),
  ];
  const ok = middle > 0 && corners.every((n) => n > 0.6 * middle);
  return {
    name: 'the watermark at 45 degrees covers all four corners of a wide image',
    ok,
    detail: `inked corners ${corners.join(', ')}, middle ${middle}`,
  };
}

async function transparentStaysTransparent(): Promise<CaseResult> {
  const out = await pixels(
    await applyWatermarkToImage(
      solidImage(200, 100, '#FFFFFF', true),
      mark({ size: 16, horizontalSpacing: 5, verticalSpacing: 5 }),
    ),
  );
  const left = inked(out, 0, 0, 100, 100);
  let red = 0;
  for (let y = 0; y < 100; y++) for (let x = 100; x < 200; x++) if (at(out, x, y)[1] < 200) red++;
  return {
    name: 'applying the watermark leaves transparent pixels transparent',
    ok: left === 0 && red > 0 && out.width === 200,
    detail: `inked left ${left}, marked right ${red}`,
  };
}

async function blankTextPaintsNothing(): Promise<CaseResult> {
  const { ctx } = canvas(300, 200);
  drawWatermark(ctx, 300, 200, mark({ text: '  \t ' }));
  const drawn = inked(ctx.getImageData(0, 0, 300, 200), 0, 0, 300, 200);
  const source = solidImage(60, 40, '#336699');
  const baked = await pixels(await applyWatermarkToImage(source, mark({ text: '   ' })));
  const same = at(baked, 30, 20).join() === [0x33, 0x66, 0x99, 255].join();
  return {
    name: 'a blank watermark text paints nothing, drawn or baked in',
    ok: drawn === 0 && same,
    detail: `inked ${drawn}, baked pixel ${at(baked, 30, 20).join()}`,
  };
}

async function hostileSettingsEnd(): Promise<CaseResult> {
  const hostile: Record<string, unknown>[] = [
    { size: 0, horizontalSpacing: 0, verticalSpacing: 0 },
    { horizontalSpacing: -400, verticalSpacing: -400 },
    { size: Number.NaN, horizontalSpacing: 'x', verticalSpacing: null },
    { text: '\u200b', size: 0, horizontalSpacing: 0, verticalSpacing: 0, rotation: 45 },
  ];
  const { ctx } = canvas(1920, 1080);
  const started = performance.now();
  for (const over of hostile) drawWatermark(ctx, 1920, 1080, { ...mark(), ...over } as WatermarkSettings);
  return {
    name: 'hostile watermark settings end on a full-screen canvas',
    ok: true,
    detail: `${hostile.length} settings in ${Math.round(performance.now() - started)} ms`,
  };
}

async function onlyZeroSizeItemsGiveNull(): Promise<CaseResult> {
  const dot = shapeAt('s', 1, { x: 50, y: 50, width: 0, height: 0 });
  const flat = shapeAt('t', 2, { x: 10, y: 10, width: 80, height: 0, border: { ...shapeAt('x', 0).border, width: 0 } });
  const out = await exportWhiteboardAsImage({ items: { shapes: [dot, flat] } });
  return {
    name: 'a whiteboard of zero-size items exports nothing',
    ok: out === null,
    detail: String(out).slice(0, 30),
  };
}

async function hugeBoardIsDrawnSmaller(): Promise<CaseResult> {
  const a = shapeAt('a', 1, { x: 0, y: 0, width: 100, height: 100, opacity: 100 });
  const b = shapeAt('b', 2, { x: 40000, y: 0, width: 100, height: 100, opacity: 100 });
  const url = await exportWhiteboardAsImage({ items: { shapes: [a, b] }, pixelRatio: 2 });
  const out = url ? await pixels(url) : null;
  const ok = !!out && out.width <= 16384 && out.width > 16000 && Math.abs(out.width / out.height - 40180 / 180) < 2;
  return {
    name: 'a board past the canvas limits is drawn smaller, not blank',
    ok,
    detail: out ? `${out.width}x${out.height}` : String(url).slice(0, 20),
  };
}

async function imagePastTheCanvasLimitsIsAnError(): Promise<CaseResult> {
  const huge = `data:image/svg+xml,${encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" width="70000" height="4000"><rect width="70000" height="4000" fill="red"/></svg>')}`;
  try {
    const url = await exportImageWithShapes({ image: huge, items: {} });
    return {
      name: 'an image past the canvas limits is an export error, not an empty file',
      ok: false,
      detail: `gave ${url.slice(0, 24)}`,
    };
  } catch (e) {
    const message = (e as Error).message;
    return {
      name: 'an image past the canvas limits is an export error, not an empty file',
      ok: /too large to export|canvas context/.test(message),
      detail: message,
    };
  }
}

async function rotatedAttachmentDrawnRotated(): Promise<CaseResult> {
  const bar: ScreenshotImage = {
    id: 'att',
    zIndex: 1,
    type: 'screenshot-image',
    x: 50,
    y: 90,
    width: 100,
    height: 20,
    rotation: 90,
    opacity: 100,
    dataUrl: solidImage(100, 20, '#FF0000'),
  };
  const out = await pixels(
    await exportImageWithShapes({ image: solidImage(200, 200, '#FFFFFF'), items: { screenshotImages: [bar] } }),
  );
  const vertical = at(out, 100, 60);
  const horizontal = at(out, 60, 100);
  const ok = vertical[0] > 200 && vertical[1] < 60 && horizontal[1] > 200;
  return {
    name: 'a rotated attachment is drawn turned about its centre',
    ok,
    detail: `(100,60) ${vertical.join()}, (60,100) ${horizontal.join()}`,
  };
}

async function triangleTextNarrowsTowardsTheApex(): Promise<CaseResult> {
  const { ctx } = canvas(320, 300);
  const base = shapeAt('x', 0);
  const triangle: ShapeItem = {
    ...base,
    type: 'triangle',
    x: 10,
    y: 10,
    width: 300,
    height: 280,
    fill: { type: 'transparent', color: 'transparent' },
    border: { ...base.border, width: 0 },
    text: 'wide words wrap more tightly near the apex than they do near the base of this triangle shape',
    textFontSize: 16,
    textColor: '#000000',
  };
  drawShape(ctx, triangle);
  const d = ctx.getImageData(0, 0, 320, 300);
  const rows: { y: number; span: number }[] = [];
  for (let y = 0; y < 300; y++) {
    let x0 = -1;
    let x1 = -1;
    for (let x = 0; x < 320; x++) {
      if (d.data[(y * 320 + x) * 4 + 3] > 0) {
        if (x0 < 0) x0 = x;
        x1 = x;
      }
    }
    if (x0 >= 0) rows.push({ y, span: x1 - x0 });
  }
  // Ink spans of the top and bottom bands of text.
  const top = Math.max(...rows.filter((r) => r.y < rows[0].y + 16).map((r) => r.span));
  const bottom = Math.max(...rows.filter((r) => r.y > rows[rows.length - 1].y - 16).map((r) => r.span));
  const lines = new Set(rows.map((r) => Math.floor(r.y / 20))).size;
  return {
    name: 'text in a triangle wraps more narrowly near the apex than near the base',
    ok: rows.length > 0 && top < bottom && lines >= 3,
    detail: `top line ${top} px, bottom line ${bottom} px`,
  };
}

async function eraserClearsAnnotationsNotTheScreenshot(): Promise<CaseResult> {
  const block = shapeAt('b', 1, {
    x: 0,
    y: 0,
    width: 100,
    height: 100,
    opacity: 100,
    fill: { type: 'solid', color: '#0000FF' },
  });
  const eraser = penAt('e', 2, {
    isEraser: true,
    width: 30,
    color: '#000000',
    opacity: 100,
    smoothing: 0,
    points: [
      { x: 10, y: 50, pressure: 0.5, timestamp: 0 },
      { x: 90, y: 50, pressure: 0.5, timestamp: 1 },
    ],
  });
  const out = await pixels(
    await exportImageWithShapes({
      image: solidImage(100, 100, '#FF0000'),
      items: { shapes: [block], penStrokes: [eraser] },
    }),
  );
  const erased = at(out, 50, 50);
  const kept = at(out, 50, 10);
  const ok = erased.join() === '255,0,0,255' && kept[2] > 200 && kept[0] < 60;
  return {
    name: 'an eraser pen clears annotations down to the screenshot, never the screenshot',
    ok,
    detail: `erased ${erased.join()}, kept ${kept.join()}`,
  };
}

async function whiteboardEraserClearsToThePage(): Promise<CaseResult> {
  // The board's canvas lies over a white page and an eraser clears down to it; the export must too,
  // never paint the eraser's own colour.
  const block = shapeAt('b', 1, {
    x: 0,
    y: 0,
    width: 100,
    height: 100,
    opacity: 100,
    fill: { type: 'solid', color: '#0000FF' },
  });
  const eraser = penAt('e', 2, {
    isEraser: true,
    width: 30,
    color: '#FF0000',
    opacity: 100,
    smoothing: 0,
    points: [
      { x: 10, y: 50, pressure: 0.5, timestamp: 0 },
      { x: 90, y: 50, pressure: 0.5, timestamp: 1 },
    ],
  });
  const out = await pixels(
    (await exportWhiteboardAsImage({ items: { shapes: [block], penStrokes: [eraser] }, pixelRatio: 1 }))!,
  );
  // Margin 40 at one pixel per unit: the board's (50, 50) is the image's (90, 90).
  const erased = at(out, 90, 90);
  const kept = at(out, 90, 50);
  const ok = erased.join() === '255,255,255,255' && kept.join() === '0,0,255,255';
  return {
    name: 'a whiteboard export clears under an eraser down to the white page, as the board shows it',
    ok,
    detail: `erased ${erased.join()}, kept ${kept.join()}`,
  };
}

async function blurSamplesTheScreenshot(): Promise<CaseResult> {
  // Left half red, right half green; a blue shape over the middle must not bleed into the blur.
  const { canvas: c, ctx } = canvas(200, 100);
  ctx.fillStyle = '#FF0000';
  ctx.fillRect(0, 0, 100, 100);
  ctx.fillStyle = '#00FF00';
  ctx.fillRect(100, 0, 100, 100);
  const cover = shapeAt('c', 1, {
    x: 60,
    y: 0,
    width: 80,
    height: 100,
    opacity: 100,
    fill: { type: 'solid', color: '#0000FF' },
    border: { ...shapeAt('x', 0).border, width: 0 },
  });
  const blur: EffectRegion = {
    id: 'fx',
    zIndex: 2,
    type: 'effect',
    effectType: 'blur',
    points: [
      { x: 80, y: 50, pressure: 0.5, timestamp: 0 },
      { x: 120, y: 50, pressure: 0.5, timestamp: 1 },
    ],
    strokeWidth: 40,
    opacity: 100,
    blurRadius: 8,
    pixelSize: 10,
    redactColor: '#000000',
  };
  const out = await pixels(
    await exportImageWithShapes({ image: c.toDataURL(), items: { shapes: [cover], effectRegions: [blur] } }),
  );
  const mid = at(out, 100, 50);
  const ok = mid[2] < 40 && mid[0] + mid[1] > 150;
  return {
    name: 'blur in an editor export samples the screenshot, not the annotations',
    ok,
    detail: `centre ${mid.join()}`,
  };
}

async function editorWatermarkOnlyWherePixelsExist(): Promise<CaseResult> {
  const out = await pixels(
    await exportImageWithShapes({
      image: solidImage(200, 100, '#FFFFFF', true),
      items: {},
      format: 'png',
      watermarkSettings: mark({ size: 14, horizontalSpacing: 4, verticalSpacing: 4 }),
      watermarkApplied: true,
    }),
  );
  const left = inked(out, 0, 0, 100, 100);
  let marked = 0;
  for (let y = 0; y < 100; y++) for (let x = 100; x < 200; x++) if (at(out, x, y)[1] < 200) marked++;
  return {
    name: 'the applied watermark of an editor export covers only existing pixels',
    ok: left === 0 && marked > 0,
    detail: `inked left ${left}, marked right ${marked}`,
  };
}

async function whiteboardWatermarkCoversTheMargin(): Promise<CaseResult> {
  const shape = shapeAt('s', 1, { x: 0, y: 0, width: 100, height: 60 });
  const on = await pixels(
    (await exportWhiteboardAsImage({
      items: { shapes: [shape] },
      watermarkSettings: mark({ whiteboardEnabled: true, size: 12, horizontalSpacing: 4, verticalSpacing: 4 }),
      pixelRatio: 1,
    }))!,
  );
  const off = await pixels(
    (await exportWhiteboardAsImage({
      items: { shapes: [shape] },
      watermarkSettings: mark({ whiteboardEnabled: false }),
      pixelRatio: 1,
    }))!,
  );
  let marked = 0;
  for (let y = 0; y < 30; y++) for (let x = 0; x < on.width; x++) if (at(on, x, y)[1] < 200) marked++;
  const plain = at(off, 5, 5).join();
  const ok = on.width === 180 && on.height === 140 && marked > 0 && plain === '255,255,255,255';
  return {
    name: 'the whiteboard watermark covers the white margin too; off, the margin is white',
    ok,
    detail: `${on.width}x${on.height}, marked margin pixels ${marked}, plain ${plain}`,
  };
}

async function formatsDecodeBack(): Promise<CaseResult[]> {
  const source = solidImage(320, 200, '#2266AA');
  const items = [shapeAt('s', 1, { x: 20, y: 20, width: 120, height: 80, opacity: 100 })];
  const png = await exportImageWithShapes({ image: source, items: { shapes: items } });
  const jpeg = await exportImageWithShapes({ image: source, items: { shapes: items }, format: 'jpeg' });
  const results: CaseResult[] = [];
  for (const [name, mime, bytes] of [
    ['PNG', 'image/png', dataUrlBytes(png)],
    ['JPEG', 'image/jpeg', dataUrlBytes(jpeg)],
  ] as const) {
    const back = await pixels(`data:${mime};base64,${bytesToBase64(bytes)}`);
    results.push({
      name: `${name} export carries its signature and size`,
      ok: bytesAreOfType(bytes, mime) && back.width === 320 && back.height === 200,
      detail: `${bytes.length} bytes, ${back.width}x${back.height}`,
    });
  }
  const native = bytesAreOfType(dataUrlBytes(document.createElement('canvas').toDataURL('image/webp')), 'image/webp');
  try {
    const webp = await encodeAs(png, 'image/webp');
    const back = await pixels(`data:image/webp;base64,${bytesToBase64(webp)}`);
    results.push({
      name: 'WebP export carries its signature and size',
      ok: bytesAreOfType(webp, 'image/webp') && back.width === 320 && back.height === 200,
      detail: `${webp.length} bytes, ${back.width}x${back.height}`,
    });
  } catch (e) {
    // Where the canvas has no WebP encoder, only the app's shell can make WebP; outside it the
    // export must refuse rather than write PNG bytes under a WebP name.
    const refused = !native && /cannot encode WebP/.test((e as Error).message);
    results.push({
      name: 'WebP export carries its signature and size, or refuses without an encoder',
      ok: refused,
      detail: `canvas WebP ${native}; ${(e as Error).message}`,
    });
  }
  // A JPEG saved under a .png name is written as PNG.
  const asPng = await encodeAs(jpeg, 'image/png');
  results.push({
    name: 'JPEG data saved as .png is written as PNG bytes',
    ok: bytesAreOfType(asPng, 'image/png'),
    detail: `${asPng.length} bytes`,
  });
  const pdf = await pdfOfImage(png, 320, 200);
  // jsPDF's px is 4/3 of a point.
  results.push({
    name: 'PDF page is the image size',
    ok: true,
    detail: `${pdf.length} bytes`,
    pdf: { base64: bytesToBase64(pdf), width: (320 * 4) / 3, height: (200 * 4) / 3 },
  });
  const tall = await pdfOfImage(solidImage(60, 1500, '#112233'), 1200, 30000);
  results.push({
    name: 'PDF of a tall capture stays within the page limit, aspect kept',
    ok: true,
    detail: `${tall.length} bytes`,
    pdf: { base64: bytesToBase64(tall), width: 14400 * (1200 / 30000), height: 14400 },
  });
  return results;
}

async function savesThroughTheShell(): Promise<CaseResult[]> {
  const shell = createFakeShell();
  const written: { path: string; bytes: Uint8Array }[] = [];
  let answer = '/home/u/shot.png';
  shell.handle('plugin:dialog|save', () => answer);
  shell.handle(
    'plugin:fs|write_file',
    (args, call) => void written.push({ path: decodeURIComponent(call.headers.path), bytes: args as Uint8Array }),
  );
  shell.handle('plugin:clipboard-manager|write_image', () => null);
  // Stands in for the shell's encoder: checks what it is sent and answers a 1x1 WebP.
  let webpRequest = '';
  shell.handle('encode_webp', (args, call) => {
    webpRequest = `${(args as Uint8Array).length} bytes, ${call.headers['x-width']}x${call.headers['x-height']} at ${call.headers['x-quality']}`;
    return { data: 'UklGRhoAAABXRUJQVlA4TA0AAAAvAAAAEAcQERGIiP4HAA==' };
  });
  setShellTransport(shell);
  try {
    const jpeg = await exportImageWithShapes({ image: solidImage(64, 48, '#AA3300'), items: {}, format: 'jpeg' });
    const png = solidImage(64, 48, '#AA3300');
    const checks: [string, string, ImageMimeName][] = [
      ['/home/u/shot.png', jpeg, 'image/png'],
      ['/home/u/shot.JPG', png, 'image/jpeg'],
      ['/home/u/shot.webp', png, 'image/webp'],
    ];
    const results: CaseResult[] = [];
    for (const [path, data, mime] of checks) {
      answer = path;
      const saved = await downloadImage(data, 'screenshot.png');
      const last = written[written.length - 1];
      results.push({
        name: `saving to ${path.split('/').pop()} writes ${mime} bytes`,
        ok: saved && last.path === path && bytesAreOfType(last.bytes, mime),
        detail: `${last.bytes.length} bytes`,
      });
    }
    const webpThroughShell = shell.callsOf('encode_webp').length > 0;
    results.push({
      name: 'WebP goes to the shell encoder only where the canvas cannot make it, as RGBA of the image size',
      ok: webpThroughShell ? webpRequest === '12288 bytes, 64x48 at 0.95' : true,
      detail: webpThroughShell ? webpRequest : 'the canvas encoded WebP itself',
    });
    answer = '/home/u/board.pdf';
    const pdfSaved = await exportWhiteboardAsPDF(solidImage(300, 100, '#00AA00'));
    const pdf = written[written.length - 1];
    results.push({
      name: 'a whiteboard PDF is one A4 landscape page written where the dialog says',
      ok: pdfSaved && pdf.path === '/home/u/board.pdf' && String.fromCharCode(...pdf.bytes.subarray(0, 5)) === '%PDF-',
      detail: `${pdf.bytes.length} bytes`,
      pdf: { base64: bytesToBase64(pdf.bytes), width: 841.89, height: 595.28 },
    });
    await copyImageToClipboard(png);
    const copied = shell.callsOf('plugin:clipboard-manager|write_image')[0]?.args as Uint8Array | undefined;
    results.push({
      name: 'copying hands PNG bytes to the shell clipboard',
      ok: !!copied && bytesAreOfType(copied, 'image/png'),
      detail: `${copied?.length ?? 0} bytes`,
    });
    return results;
  } finally {
    setShellTransport(null);
  }
}

type ImageMimeName = 'image/png' | 'image/jpeg' | 'image/webp';

async function attachmentsDecodeOnceAndFailuresAreSkipped(): Promise<CaseResult> {
  const item = (id: string, dataUrl: string): ScreenshotImage => ({
    id,
    zIndex: 1,
    type: 'screenshot-image',
    x: 0,
    y: 0,
    width: 10,
    height: 10,
    rotation: 0,
    opacity: 100,
    dataUrl,
  });
  const map = await preloadScreenshotImages([
    item('a', solidImage(4, 4, '#FF0000')),
    item('bad', 'data:image/png;base64,AAAA'),
    item('remote', 'http://127.0.0.1:9/x.png'),
  ]);
  const first = map.get('a');
  const again = await preloadScreenshotImages(
    [item('a', solidImage(4, 4, '#00FF00')), item('b', solidImage(2, 2, '#0000FF'))],
    map,
  );
  const ok = again === map && map.get('a') === first && map.has('b') && !map.has('bad') && map.size === 2;
  return {
    name: 'attachments decode once across calls; one that does not decode, or is no image data URL, is left out',
    ok,
    detail: `ids ${[...map.keys()].join(', ')}`,
  };
}

async function failedSaveInTheAppIsNeverADownload(): Promise<CaseResult> {
  const log = console.error;
  const click = HTMLAnchorElement.prototype.click;
  const downloads: string[] = [];
  const shell = createFakeShell();
  shell.handle('plugin:dialog|save', () => {
    throw 'dialog unavailable';
  });
  setShellTransport(shell);
  console.error = () => {};
  HTMLAnchorElement.prototype.click = function (this: HTMLAnchorElement) {
    downloads.push(`${this.download} ${this.href.slice(0, 15)}`);
  };
  try {
    const jpeg = await exportImageWithShapes({ image: solidImage(8, 8, '#00FF00'), items: {}, format: 'jpeg' });
    const failure = await downloadImage(jpeg, 'screenshot-9.png').then(
      () => 'saved',
      (e: unknown) => String(e),
    );
    return {
      name: "a failing save dialog in the app is passed on, never handed to the web view's download",
      ok: failure === 'dialog unavailable' && downloads.length === 0,
      detail: `outcome ${failure}; downloads ${downloads.join()}`,
    };
  } finally {
    HTMLAnchorElement.prototype.click = click;
    console.error = log;
    setShellTransport(null);
  }
}

const CASES: (() => Promise<CaseResult | CaseResult[]>)[] = [
  watermarkCoversCornersAt45,
  transparentStaysTransparent,
  blankTextPaintsNothing,
  hostileSettingsEnd,
  ...WATERMARK_CASES,
  onlyZeroSizeItemsGiveNull,
  rotatedAttachmentDrawnRotated,
  hugeBoardIsDrawnSmaller,
  imagePastTheCanvasLimitsIsAnError,
  triangleTextNarrowsTowardsTheApex,
  eraserClearsAnnotationsNotTheScreenshot,
  whiteboardEraserClearsToThePage,
  blurSamplesTheScreenshot,
  editorWatermarkOnlyWherePixelsExist,
  whiteboardWatermarkCoversTheMargin,
  formatsDecodeBack,
  savesThroughTheShell,
  attachmentsDecodeOnceAndFailuresAreSkipped,
  failedSaveInTheAppIsNeverADownload,
  exportLooksLikeItsCanvas,
  ...DIALOG_CASES,
  ...EDITOR_CASES,
];

async function runExportCases(): Promise<CaseResult[]> {
  const out: CaseResult[] = [];
  for (const c of CASES) {
    try {
      const r = await c();
      out.push(...(Array.isArray(r) ? r : [r]));
    } catch (e) {
      out.push({ name: c.name, ok: false, detail: `threw ${(e as Error).message ?? e}` });
    }
  }
  return out;
}

declare global {
  interface Window {
    __ready: boolean;
    runExportCases: () => Promise<CaseResult[]>;
  }
}

window.runExportCases = runExportCases;
window.__ready = true;

const host = (window as unknown as { webkit?: { messageHandlers?: { done?: { postMessage(v: string): void } } } })
  .webkit;
if (host?.messageHandlers?.done) {
  const done = host.messageHandlers.done;
  void runExportCases().then((r) => done.postMessage(JSON.stringify(r)));
}
