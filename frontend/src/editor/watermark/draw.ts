// Painting the watermark: the text tiled in a grid, every copy turned about its own centre.
import { canvasDataUrl, decodeImage, imageSize, makeWorkCanvas } from '../../core';
import {
  DEFAULT_WATERMARK_SETTINGS,
  hasWatermarkText,
  mergeWatermarkSettings,
  type WatermarkSettings,
} from './settings';

/** The grid never steps by less than this, whatever the settings say. */
const MIN_STEP_PX = 1;
/** A tile narrower than this repeats several periods, so resampling it stays negligible. */
const MIN_TILE_PX = 64;
/** A tile grows to more periods than it needs only up to this many device pixels a side. */
const SEARCH_TILE_PX = 2048;
/** Tiles never grow past this many device pixels a side; a longer text is drawn coarser. */
const MAX_TILE_PX = 8192;

interface WatermarkTile {
  /** One period of the grid in the area's units. */
  stepX: number;
  stepY: number;
  /** The tile covers this many periods across and down. */
  periodsX: number;
  periodsY: number;
  /** The tile's pixel size, and the device pixels per unit its copies are drawn at. */
  width: number;
  height: number;
  scaleX: number;
  scaleY: number;
  /** Anchors of the copies drawn into the tile, in the area's units from the tile's corner:
   *  the tile's own copies and the neighbours whose turned boxes reach into it. */
  anchors: { x: number; y: number }[];
}

/**
 * How many periods of `period` device pixels a tile spans: at least MIN_TILE_PX wide, and of the
 * next few counts the one whose width is closest to whole pixels, since the tile is stretched to
 * the exact period and every pixel of stretch blurs the text a little.
 */
function periodsFor(period: number): number {
  const least = Math.max(1, Math.ceil(MIN_TILE_PX / period));
  let best = least;
  let bestError = Infinity;
  for (let n = least; n < least + 32 && n * period <= SEARCH_TILE_PX; n++) {
    const error = Math.abs(n * period - Math.round(n * period));
    if (error < bestError - 1e-9) {
      best = n;
      bestError = error;
    }
  }
  return best;
}

/**
 * One tile of the pattern: every copy sits on an upright grid and turns about its own anchor,
 * so the pattern repeats with the grid's steps and one tile drawn once can fill any area.
 * `scaleX`, `scaleY` are the device pixels per unit the tile is drawn at.
 */
export function watermarkTile(
  textWidth: number,
  s: Pick<WatermarkSettings, 'size' | 'horizontalSpacing' | 'verticalSpacing'>,
  scaleX: number,
  scaleY: number,
): WatermarkTile {
  const stepX = Math.max(MIN_STEP_PX, s.horizontalSpacing + textWidth);
  const stepY = Math.max(MIN_STEP_PX, s.verticalSpacing + s.size);
  const kx = Math.min(scaleX > 0 ? scaleX : 1, MAX_TILE_PX / stepX);
  const ky = Math.min(scaleY > 0 ? scaleY : 1, MAX_TILE_PX / stepY);
  const periodsX = periodsFor(stepX * kx);
  const periodsY = periodsFor(stepY * ky);
  // A copy reaches this far from its anchor whatever its turn.
  const reach = Math.sqrt(textWidth * textWidth + s.size * s.size) / 2 + 1;
  const spillX = Math.ceil(reach / stepX);
  const spillY = Math.ceil(reach / stepY);
  const anchors: { x: number; y: number }[] = [];
  for (let j = -spillY; j < periodsY + spillY; j++) {
    for (let i = -spillX; i < periodsX + spillX; i++) anchors.push({ x: i * stepX, y: j * stepY });
  }
  return {
    stepX,
    stepY,
    periodsX,
    periodsY,
    width: Math.max(1, Math.round(periodsX * stepX * kx)),
    height: Math.max(1, Math.round(periodsY * stepY * ky)),
    scaleX: kx,
    scaleY: ky,
    anchors,
  };
}

type TileCanvas = HTMLCanvasElement | OffscreenCanvas;

function makeTileCanvas(width: number, height: number): TileCanvas | null {
  try {
    // A page canvas: in both engines an offscreen one costs several times more to make and to
    // paint from.
    if (typeof document !== 'undefined') {
      const canvas = document.createElement('canvas');
      canvas.width = width;
      canvas.height = height;
      return canvas;
    }
    return typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(width, height) : null;
  } catch {
    return null;
  }
}

/** Up to this many glyphs (copies times characters) the copies are drawn one by one: for the
 *  settings people use that is quicker than making a tile, and exact. */
const DIRECT_GLYPHS = 20_000;

/**
 * Tiles the text over (0, 0, width, height) of the context. The grid itself stays upright and
 * is laid from a diagonal before the area, so turned copies still cover the corners. A dense grid
 * (a dot at size 8 without spacing on an 8K export held the page for 12 s copy by copy) is drawn
 * once into a tile that fills the area as a repeating pattern.
 */
export function drawWatermark(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  settings: WatermarkSettings,
): void {
  if (!hasWatermarkText(settings)) return;
  if (!(width > 0) || !(height > 0)) return;
  // Callers hand over records from storage and project files; the grid must stay finite.
  const s = mergeWatermarkSettings(settings, DEFAULT_WATERMARK_SETTINGS);
  ctx.save();
  try {
    ctx.font = `${s.size}px ${s.font}`;
    ctx.fillStyle = s.color;
    ctx.globalAlpha = s.opacity / 100;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    const tw = ctx.measureText(s.text).width;
    // Text that measures nothing shows nothing, and would only make the grid dense.
    if (!(tw > 0)) return;
    const stepX = Math.max(MIN_STEP_PX, s.horizontalSpacing + tw);
    const stepY = Math.max(MIN_STEP_PX, s.verticalSpacing + s.size);
    const d = Math.sqrt(width * width + height * height);
    // The grid starts a diagonal before the area; copies whose turned box cannot reach the area
    // are skipped without moving the grid.
    const reach = Math.sqrt(tw * tw + s.size * s.size) / 2 + 1;
    const firstX = -d + Math.max(0, Math.floor((d - reach) / stepX)) * stepX;
    const firstY = -d + Math.max(0, Math.floor((d - reach) / stepY)) * stepY;
    const endX = Math.min(width + d, width + reach);
    const endY = Math.min(height + d, height + reach);
    const copies = Math.ceil((endX - firstX) / stepX) * Math.ceil((endY - firstY) / stepY);
    const turn = (s.rotation * Math.PI) / 180;
    if (copies * s.text.length <= DIRECT_GLYPHS) {
      const base = ctx.getTransform();
      for (let y = firstY; y < endY; y += stepY) {
        for (let x = firstX; x < endX; x += stepX) {
          if (turn === 0) {
            ctx.fillText(s.text, x, y);
            continue;
          }
          // Setting the transform back is much cheaper than a save and restore per copy.
          ctx.setTransform(base);
          ctx.translate(x, y);
          ctx.rotate(turn);
          ctx.fillText(s.text, 0, 0);
        }
      }
      return;
    }
    fillFromTile(ctx, width, height, s, tw, turn, -d);
  } finally {
    ctx.restore();
  }
}

/** The pattern of the grid whose anchors lie a whole number of steps from (`start`, `start`),
 *  drawn into one tile and repeated over the area. The context's font, colour and alpha are set. */
function fillFromTile(
  ctx: CanvasRenderingContext2D,
  width: number,
  height: number,
  s: WatermarkSettings,
  tw: number,
  turn: number,
  start: number,
): void {
  const m = ctx.getTransform();
  const tile = watermarkTile(tw, s, Math.hypot(m.a, m.b), Math.hypot(m.c, m.d));
  const canvas = makeTileCanvas(tile.width, tile.height);
  const tctx = canvas?.getContext('2d') as CanvasRenderingContext2D | null | undefined;
  if (!canvas || !tctx) return;
  // The tile starts on a whole device pixel and its copies carry the fraction, so they are drawn
  // where the grid puts them rather than resampled half a pixel away.
  let originX = start;
  let originY = start;
  if (m.b === 0 && m.c === 0 && m.a !== 0 && m.d !== 0) {
    originX = (Math.floor(m.a * start + m.e) - m.e) / m.a;
    originY = (Math.floor(m.d * start + m.f) - m.f) / m.d;
  }
  // Copies are drawn at the device scale itself, so their glyphs rasterise as they would in
  // place; the pattern's own transform then stretches the tile by the fraction of a pixel that
  // makes its width a whole number.
  const toTile = { a: tile.scaleX, b: 0, c: 0, d: tile.scaleY, e: 0, f: 0 };
  tctx.font = ctx.font;
  tctx.fillStyle = s.color;
  tctx.textAlign = 'center';
  tctx.textBaseline = 'middle';
  for (const { x, y } of tile.anchors) {
    tctx.setTransform(toTile);
    tctx.translate(x + start - originX, y + start - originY);
    if (turn !== 0) tctx.rotate(turn);
    tctx.fillText(s.text, 0, 0);
  }
  const pattern = ctx.createPattern(canvas, 'repeat');
  if (!pattern) return;
  const a = (tile.periodsX * tile.stepX) / tile.width;
  const d = (tile.periodsY * tile.stepY) / tile.height;
  pattern.setTransform({ a, b: 0, c: 0, d, e: originX, f: originY });
  ctx.fillStyle = pattern;
  ctx.fillRect(0, 0, width, height);
}

/** The image with the pattern baked in where it has pixels; transparent areas stay transparent. */
export async function applyWatermarkToImage(dataUrl: string, settings: WatermarkSettings): Promise<string> {
  const image = await decodeImage(dataUrl, 'Failed to load image');
  const { width, height } = imageSize(image);
  const a = makeWorkCanvas(width, height, 'Failed to get canvas context');
  a.ctx.drawImage(image, 0, 0);
  const b = makeWorkCanvas(width, height, 'Failed to get watermark canvas context');
  drawWatermark(b.ctx, width, height, settings);
  b.ctx.globalCompositeOperation = 'destination-in';
  b.ctx.drawImage(image, 0, 0);
  a.ctx.drawImage(b.canvas, 0, 0);
  return canvasDataUrl(a.canvas);
}
