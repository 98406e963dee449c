// The state of one image's recognition and how each report of a run changes it. Pure, so the
// provider's transitions can be checked without a page.
import type { OcrRegion } from './types';

type OcrStatus = 'loading' | 'ready' | 'error';

export interface OcrEntry {
  sourceKey: string;
  fingerprint: string;
  status: OcrStatus;
  imageWidth: number;
  imageHeight: number;
  regions: OcrRegion[];
  error: string | null;
  progressPercent: number;
  tilesCompleted: number;
  tilesTotal: number;
}

export interface OcrReadingProgress {
  active: true;
  percent: number;
  preparing: boolean;
  imageCount: number;
}

export interface TileReport {
  regions: OcrRegion[];
  width: number;
  height: number;
  completed: number;
  total: number;
  /** The run's tiles are all read: they count as read for the next run of the same content. */
  lastTile: boolean;
}

/**
 * The entry of a newly admitted run. A run that only adds tiles to a recognised image keeps the
 * regions it has; any other starts empty.
 */
export function admittedEntry(
  sourceKey: string,
  fingerprint: string,
  size: { imageWidth?: number; imageHeight?: number },
  previous: OcrEntry | undefined,
  keepRegions: boolean,
): OcrEntry {
  return {
    sourceKey,
    fingerprint,
    status: 'loading',
    imageWidth: size.imageWidth ?? previous?.imageWidth ?? 0,
    imageHeight: size.imageHeight ?? previous?.imageHeight ?? 0,
    regions: keepRegions && previous ? previous.regions : [],
    error: null,
    progressPercent: 0,
    tilesCompleted: 0,
    tilesTotal: 0,
  };
}

export const startedEntry = (entry: OcrEntry, width: number, height: number, tiles: number): OcrEntry => ({
  ...entry,
  status: 'loading',
  imageWidth: width,
  imageHeight: height,
  progressPercent: tiles === 0 ? 100 : 5,
  tilesCompleted: 0,
  tilesTotal: tiles,
});

export const tilePercent = (completed: number, total: number): number =>
  total > 0 ? Math.min(100, Math.max(0, Math.round((completed / total) * 100))) : 0;

export const appliedTile = (entry: OcrEntry, report: TileReport): OcrEntry => ({
  ...entry,
  status: 'loading',
  imageWidth: report.width,
  imageHeight: report.height,
  // Lines told early come with the count of tiles done so far: the card never goes back.
  progressPercent: Math.max(entry.progressPercent, tilePercent(report.completed, report.total)),
  tilesCompleted: report.completed,
  tilesTotal: report.total,
  // Shown as they come: a person sees the top lines while the rest is read.
  regions: report.regions,
});

export const doneEntry = (entry: OcrEntry): OcrEntry => ({
  ...entry,
  progressPercent: 100,
  tilesCompleted: entry.tilesTotal,
});

export const erroredEntry = (entry: OcrEntry, message: string): OcrEntry => ({
  ...entry,
  status: 'error',
  error: message,
});

export const readyEntry = (entry: OcrEntry): OcrEntry => ({ ...entry, status: 'ready' });

/**
 * Where an entry goes when its run is cancelled: a run that had finished keeps its whole result;
 * any other gives back what was there before it, so that the next request runs it again.
 */
export function cancelledEntry(
  current: OcrEntry,
  previous: OcrEntry | undefined,
  finished: boolean,
): OcrEntry | undefined {
  if (finished) return readyEntry(current);
  if (previous && previous.status !== 'loading') return previous;
  return undefined;
}

export function readingProgressOf(entries: Readonly<Record<string, OcrEntry>>): OcrReadingProgress | null {
  const loading = Object.values(entries).filter((e) => e.status === 'loading');
  if (loading.length === 0) return null;
  return {
    active: true,
    percent: Math.max(...loading.map((e) => e.progressPercent)),
    preparing: loading.some((e) => e.tilesTotal === 0 && e.progressPercent < 8),
    imageCount: loading.length,
  };
}
