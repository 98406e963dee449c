// Cutting an image into recognition tiles, choosing which to read first, and putting the regions
// found in each tile back together as one list in image pixels.
import type { OcrRect, OcrRegion, OcrResponse, OcrTile } from './types';

const OCR_TILE_SIZE = 1280;
const OCR_TILE_OVERLAP = 64;
/** A word cut by one tile's edge lies whole inside its neighbour thanks to the overlap. */
const OCR_TILE_STEP = Math.max(OCR_TILE_SIZE - OCR_TILE_OVERLAP, OCR_TILE_SIZE / 2);
const OCR_SINGLE_TILE_BOUND = 960;
/** The recognition models read lines at a fixed height; larger tiles only cost time to send. */
const OCR_ENCODED_LONGEST_SIDE = 640;
export const OCR_JPEG_QUALITY = 0.82;
export const OCR_VIEWPORT_TILES = 4;
export const OCR_FULL_TILES = 96;
const OCR_MERGE_IOU = 0.4;

export function buildOcrTiles(width: number, height: number): OcrTile[] {
  if (!(width > 0) || !(height > 0)) return [];
  if (width < OCR_SINGLE_TILE_BOUND && height < OCR_SINGLE_TILE_BOUND)
    return [{ id: 'tile-0-0', x: 0, y: 0, width, height }];
  const tiles: OcrTile[] = [];
  for (let y = 0; y < height; y += OCR_TILE_STEP) {
    for (let x = 0; x < width; x += OCR_TILE_STEP) {
      tiles.push({
        id: `tile-${x}-${y}`,
        x,
        y,
        width: Math.min(OCR_TILE_SIZE, width - x),
        height: Math.min(OCR_TILE_SIZE, height - y),
      });
    }
  }
  return tiles;
}

const hasArea = (r: OcrRect | null | undefined): r is OcrRect => !!r && r.width > 0 && r.height > 0;

/** Edges count: a tile that only touches the viewport's border is read with it. */
function tileTouches(tile: OcrRect, viewport: OcrRect): boolean {
  return (
    tile.x <= viewport.x + viewport.width &&
    tile.x + tile.width >= viewport.x &&
    tile.y <= viewport.y + viewport.height &&
    tile.y + tile.height >= viewport.y
  );
}

function prioritizeTiles(tiles: readonly OcrTile[], viewport?: OcrRect | null): OcrTile[] {
  if (!hasArea(viewport)) return [...tiles];
  const cx = viewport.x + viewport.width / 2;
  const cy = viewport.y + viewport.height / 2;
  const ranked = tiles.map((tile, order) => {
    const dx = tile.x + tile.width / 2 - cx;
    const dy = tile.y + tile.height / 2 - cy;
    return { tile, order, touches: tileTouches(tile, viewport), distance: dx * dx + dy * dy };
  });
  ranked.sort((a, b) => Number(b.touches) - Number(a.touches) || a.distance - b.distance || a.order - b.order);
  return ranked.map((r) => r.tile);
}

export function selectOcrTiles(
  tiles: readonly OcrTile[],
  viewport: OcrRect | null | undefined,
  coverage: 'viewport' | 'full',
  limit: number = OCR_VIEWPORT_TILES,
): OcrTile[] {
  const ordered = prioritizeTiles(tiles, viewport);
  if (coverage === 'full') return ordered.slice(0, OCR_FULL_TILES);
  if (!hasArea(viewport)) return tiles.slice(0, limit);
  return ordered.filter((t) => tileTouches(t, viewport)).slice(0, limit);
}

/** Size a tile is sent at: its longer side at most 640 px, never below 1 px. */
export function encodedTileSize(tile: { width: number; height: number }): { width: number; height: number } {
  const longer = Math.max(tile.width, tile.height);
  const factor = longer > OCR_ENCODED_LONGEST_SIDE ? OCR_ENCODED_LONGEST_SIDE / longer : 1;
  return {
    width: Math.max(1, Math.round(tile.width * factor)),
    height: Math.max(1, Math.round(tile.height * factor)),
  };
}

export function mapTileRegions(
  regions: OcrResponse['regions'],
  tile: OcrTile,
  nativeScaleX: number,
  nativeScaleY: number,
): OcrRegion[] {
  return regions.map((region, n) => ({
    id: `ocr-${tile.id}-${n}`,
    text: region.text,
    confidence: region.confidence,
    rect: {
      x: region.rect.x * nativeScaleX + tile.x,
      y: region.rect.y * nativeScaleY + tile.y,
      width: region.rect.width * nativeScaleX,
      height: region.rect.height * nativeScaleY,
    },
    points: region.points.map((p) => ({ x: p.x * nativeScaleX + tile.x, y: p.y * nativeScaleY + tile.y })),
  }));
}

export function regionIoU(a: OcrRect, b: OcrRect): number {
  const w = Math.min(a.x + a.width, b.x + b.width) - Math.max(a.x, b.x);
  const h = Math.min(a.y + a.height, b.y + b.height) - Math.max(a.y, b.y);
  if (!(w > 0) || !(h > 0)) return 0;
  const inter = w * h;
  const union = a.width * a.height + b.width * b.height - inter;
  return union > 0 ? inter / union : 0;
}

/** Overlapping tiles read the same line twice; the better reading of the two is kept in place. */
export function mergeOcrRegions(accumulated: readonly OcrRegion[], incoming: readonly OcrRegion[]): OcrRegion[] {
  const merged = [...accumulated];
  for (const region of incoming) {
    const text = region.text.trim();
    if (text === '') continue;
    const twin = merged.findIndex((r) => r.text.trim() === text && regionIoU(r.rect, region.rect) > OCR_MERGE_IOU);
    if (twin < 0) merged.push(region);
    else if (region.confidence > merged[twin].confidence) merged[twin] = region;
  }
  return merged;
}

/**
 * The regions' texts as lines of reading: regions whose middles lie within one line's height are
 * one line, read left to right; lines top to bottom.
 */
export function joinRegionTexts(regions: readonly OcrRegion[]): string {
  const sorted = regions
    .filter((r) => r.text.trim() !== '')
    .sort((a, b) => a.rect.y + a.rect.height / 2 - (b.rect.y + b.rect.height / 2));
  const lines: { top: number; bottom: number; parts: OcrRegion[] }[] = [];
  for (const region of sorted) {
    const middle = region.rect.y + region.rect.height / 2;
    const line = lines.find((l) => middle >= l.top && middle <= l.bottom);
    if (line) line.parts.push(region);
    else lines.push({ top: region.rect.y, bottom: region.rect.y + region.rect.height, parts: [region] });
  }
  return lines
    .map((l) =>
      l.parts
        .sort((a, b) => a.rect.x - b.rect.x)
        .map((r) => r.text.trim())
        .join(' '),
    )
    .join('\n');
}
