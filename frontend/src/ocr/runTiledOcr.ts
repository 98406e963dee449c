// One image of the window recognised as a queue of tiles: wait for an idle moment, decode once,
// send the chosen tiles one at a time with display frames between them, map each answer back
// into image pixels and merge it. Cancelled runs stop at their next check and report nothing.
import { call } from '../core/commands';
import { listen } from '../core/events';
import { decodeOcrImage, releaseOcrImage, renderOcrTile, TileEncodeError } from './encoder';
import { enqueueOcrRun, isCurrentOcrSession } from './session';
import { buildOcrTiles, mapTileRegions, mergeOcrRegions, OCR_VIEWPORT_TILES, selectOcrTiles } from './tiles';
import type { EncodedOcrTile, OcrCoverage, OcrPriority, OcrRect, OcrRegion, OcrResponse } from './types';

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
    options: { lastTile: boolean },
  ): void;
  /**
   * The regions so far with the lines of the tile being read that the back end told early; the
   * tile's answer replaces them. Without it the run asks for no early lines.
   */
  onRegionsRead?(regions: OcrRegion[], width: number, height: number): void;
  onError(message: string): void;
  onDone(width: number, height: number): void;
}

function runOcrOnImage(dataUrl: string, stream?: string): Promise<OcrResponse> {
  return call('run_ocr_on_image', { request: stream === undefined ? { dataUrl } : { dataUrl, stream } });
}

let streams = 0;

/**
 * One tile's call, hearing the lines the back end reads before it answers. Lines told after the
 * answer (events and answers travel apart) are not heard: the answer has them all.
 */
async function readHearingEarlyLines(
  dataUrl: string,
  heard: (regions: OcrResponse['regions']) => void,
): Promise<OcrResponse> {
  const stream = `ocr-${++streams}`;
  let early: OcrResponse['regions'] = [];
  const stop = listen('ocr-regions-read', ({ payload }) => {
    if (payload.stream !== stream) return;
    early = [...early, ...payload.regions];
    heard(early);
  });
  try {
    return await runOcrOnImage(dataUrl, stream);
  } finally {
    stop();
  }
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

/**
 * Leaves the span of `work` on the page's performance timeline, where profilers and the app's
 * benchmark tell the back end's time from the page's own.
 */
async function timed<T>(name: string, work: () => Promise<T>): Promise<T> {
  const start = performance.now();
  try {
    return await work();
  } finally {
    try {
      performance.measure(name, { start, end: performance.now() });
    } catch {
      // A timeline without measures only loses the record.
    }
  }
}

interface TileReader<T> {
  /** Encodes a tile; the next tile's encoding may run while the current one is being read. */
  encode(tile: T): Promise<EncodedOcrTile>;
  read(encoded: EncodedOcrTile, tile: T): Promise<OcrResponse>;
  /** Gives the page its drawing between one tile's report and the next tile's call. */
  yieldToDrawing(): Promise<void>;
  /** Throws when the run was cancelled. */
  check(): void;
  onTile(tile: T, encoded: EncodedOcrTile, answer: OcrResponse, index: number): void;
}

/**
 * Reads `tiles` in order, one call at a time. Each tile is encoded while the back end reads the
 * one before it, so the back end never waits for an encoding; an encoding's failure counts when
 * its tile's turn comes, after every earlier tile has been reported.
 */
export async function readTilesInTurn<T>(tiles: readonly T[], reader: TileReader<T>): Promise<void> {
  const encodeAhead = (i: number) => {
    if (i >= tiles.length) return null;
    const encoding = reader.encode(tiles[i]);
    // Not awaited when the run ends before its turn; its failure then goes nowhere.
    encoding.catch(() => undefined);
    return encoding;
  };
  let next = encodeAhead(0);
  for (let i = 0; i < tiles.length; i++) {
    const [encoded] = await Promise.all([next!, i > 0 ? reader.yieldToDrawing() : undefined]);
    reader.check();
    const answer = reader.read(encoded, tiles[i]);
    next = encodeAhead(i + 1);
    const read = await answer;
    reader.check();
    reader.onTile(tiles[i], encoded, read, i);
  }
}

export function runTiledOcr(run: TiledOcrRun): Promise<void> {
  return enqueueOcrRun(() => runNow(run));
}

async function runNow(run: TiledOcrRun): Promise<void> {
  const runKey = `${run.sourceKey}:${run.fingerprint}`;
  const check = () => {
    if (!isCurrentOcrSession(run.sessionId)) throw new Cancelled();
  };
  let decoding: Promise<unknown> | null = null;
  try {
    check();
    // The image is decoded (off the page's thread where it can be) during the idle wait.
    const decoded = decodeOcrImage(runKey, run.dataUrl);
    decoding = decoded.catch(() => undefined);
    await waitIdle(OCR_IDLE_WAIT_MS[run.priority ?? 'interactive']);
    check();
    const { width, height } = await decoded;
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
    await readTilesInTurn(tiles, {
      encode: (tile) => renderOcrTile(runKey, run.dataUrl, tile),
      read: (encoded, tile) =>
        timed('ocr-call', () => {
          const told = run.onRegionsRead;
          if (!told) return runOcrOnImage(encoded.dataUrl);
          return readHearingEarlyLines(encoded.dataUrl, (early) => {
            if (!isCurrentOcrSession(run.sessionId)) return;
            // Ids of their own, so that no early line takes the key of an answered one.
            const mapped = mapTileRegions(
              early,
              { ...tile, id: `${tile.id}-early` },
              encoded.nativeScaleX,
              encoded.nativeScaleY,
            );
            told(mergeOcrRegions(regions, mapped), width, height);
          });
        }),
      yieldToDrawing: twoFrames,
      check,
      onTile(tile, encoded, answer, i) {
        regions = mergeOcrRegions(
          regions,
          mapTileRegions(answer.regions, tile, encoded.nativeScaleX, encoded.nativeScaleY),
        );
        run.onTileComplete(
          regions,
          width,
          height,
          { completed: i + 1, total: tiles.length, tileId: tile.id },
          { lastTile: i === tiles.length - 1 },
        );
      },
    });
    run.onDone(width, height);
  } catch (error) {
    if (error instanceof Cancelled || !isCurrentOcrSession(run.sessionId)) return;
    run.onError(error instanceof TileEncodeError ? error.message : 'Failed to run OCR');
  } finally {
    // A decode still under way would otherwise put the image back after its release.
    await decoding;
    releaseOcrImage(runKey);
  }
}
