// One image of the window recognised as a queue of tiles: wait for an idle moment, decode once,
// send the chosen tiles one at a time between display frames, map each answer back into image
// pixels and merge it. Cancelled runs stop at their next check and report nothing.
import { call } from '../core/commands';
import { decodeOcrImage, releaseOcrImage, renderOcrTile, TileEncodeError } from './encoder';
import { enqueueOcrRun, isCurrentOcrSession } from './session';
import { buildOcrTiles, mapTileRegions, mergeOcrRegions, OCR_VIEWPORT_TILES, selectOcrTiles } from './tiles';
import type { OcrCoverage, OcrPriority, OcrRect, OcrRegion, OcrResponse } from './types';

const OCR_IDLE_WAIT_MS: Record<OcrPriority, number> = { interactive: 120, background: 200 };
/** A hidden page draws no frames; a frame wait gives up after this long. */
const FRAME_WAIT_LIMIT_MS = 100;

interface TileProgress {
  completed: number;
  total: number;
  /** The tile just read. */
  tileId: string;
}

export interface TiledOcrRun {
  sessionId: number;
  sourceKey: string;
  dataUrl: string;
  fingerprint: string;
  viewportRect?: OcrRect | null;
  priority?: OcrPriority;
  coverage?: OcrCoverage;
  maxTilesOverride?: number;
  imageWidth?: number;
  imageHeight?: number;
  /** Tiles read by an earlier run of the same content; they are not read again. */
  skipTileIds?: ReadonlySet<string>;
  /** Regions of those earlier tiles, which the new ones merge into. */
  initialRegions?: readonly OcrRegion[];
  onStart(width: number, height: number, tiles: number): void;
  onTileComplete(
    regions: OcrRegion[],
    width: number,
    height: number,
    progress: TileProgress,
    options: { publishRegions: boolean },
  ): void;
  onError(message: string): void;
  onDone(width: number, height: number): void;
}

function runOcrOnImage(dataUrl: string): Promise<OcrResponse> {
  return call('run_ocr_on_image', { request: { dataUrl } });
}

const waitIdle = (ms: number) =>
  new Promise<void>((ok) => {
    if (typeof requestIdleCallback === 'function') requestIdleCallback(() => ok(), { timeout: ms });
    else setTimeout(ok, 0);
  });

const nextFrame = () =>
  new Promise<void>((ok) => {
    const timer = setTimeout(ok, FRAME_WAIT_LIMIT_MS);
    requestAnimationFrame(() => {
      clearTimeout(timer);
      ok();
    });
  });

const twoFrames = async () => {
  await nextFrame();
  await nextFrame();
};

class Cancelled extends Error {}

export function runTiledOcr(run: TiledOcrRun): Promise<void> {
  return enqueueOcrRun(() => runNow(run));
}

async function runNow(run: TiledOcrRun): Promise<void> {
  const runKey = `${run.sourceKey}:${run.fingerprint}`;
  const check = () => {
    if (!isCurrentOcrSession(run.sessionId)) throw new Cancelled();
  };
  try {
    check();
    await waitIdle(OCR_IDLE_WAIT_MS[run.priority ?? 'interactive']);
    check();
    const { width, height } = await decodeOcrImage(runKey, run.dataUrl);
    check();
    const skip = run.skipTileIds;
    const candidates = buildOcrTiles(width, height).filter((t) => !skip?.has(t.id));
    const tiles = selectOcrTiles(
      candidates,
      run.viewportRect,
      run.coverage ?? 'viewport',
      run.maxTilesOverride ?? OCR_VIEWPORT_TILES,
    );
    run.onStart(width, height, tiles.length);
    let regions: OcrRegion[] = [...(run.initialRegions ?? [])];
    for (let i = 0; i < tiles.length; i++) {
      const tile = tiles[i];
      if (i > 0) {
        await twoFrames();
        check();
      }
      const encoded = await renderOcrTile(runKey, run.dataUrl, tile);
      check();
      await twoFrames();
      check();
      const answer = await runOcrOnImage(encoded.dataUrl);
      check();
      regions = mergeOcrRegions(
        regions,
        mapTileRegions(answer.regions, tile, encoded.nativeScaleX, encoded.nativeScaleY),
      );
      const last = i === tiles.length - 1;
      run.onTileComplete(
        regions,
        width,
        height,
        { completed: i + 1, total: tiles.length, tileId: tile.id },
        {
          publishRegions: last,
        },
      );
      await twoFrames();
      check();
    }
    run.onDone(width, height);
  } catch (error) {
    if (error instanceof Cancelled || !isCurrentOcrSession(run.sessionId)) return;
    run.onError(error instanceof TileEncodeError ? error.message : 'Failed to run OCR');
  } finally {
    releaseOcrImage(runKey);
  }
}
