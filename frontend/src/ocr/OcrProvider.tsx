// The main window's text recognition: one entry per shown image, the runs that fill them, the
// picked line and its copying. Images are read on their own, as they are shown; the user only
// picks a line and copies it.
import { startTransition, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { isEditableTarget } from '../engine/keys';
import { listen } from '../core/api';
import { onWindowEvent } from '../core/events';
import { isInShell } from '../core/transport';
import { copyTextToClipboard, type CopyStrategies } from './clipboardCopy';
import { clearOcrImageCache } from './encoder';
import {
  admittedEntry,
  appliedTile,
  cancelledEntry,
  doneEntry,
  erroredEntry,
  readingProgressOf,
  readyEntry,
  startedEntry,
  type OcrEntry,
  type TileReport,
} from './entries';
import { OcrActionPieces } from './OcrActionPieces';
import {
  OcrContext,
  OcrRequestContext,
  type EnsureOcrRequest,
  type OcrContextValue,
  type OcrPoint,
  type OcrSelection,
} from './ocrContext';
// The hook and the value type, also reachable where the provider is.
export { useOcr, type OcrContextValue } from './ocrContext';
import { ProgressThrottle, ReadyTimers, RunTable, systemClock } from './runScheduler';
import { runTiledOcr as defaultRunTiledOcr, type TiledOcrRun } from './runTiledOcr';
import { bumpOcrSession, currentOcrSession, isCurrentOcrSession, restartOcrRunQueue } from './session';
import { buildOcrTiles, joinRegionTexts, OCR_FULL_TILES, OCR_VIEWPORT_TILES, selectOcrTiles } from './tiles';

const OCR_PROGRESS_THROTTLE_MS = 500;
const OCR_READY_DELAY_MS = 450;
const OCR_TOAST_MS = 1500;
/** Shell events after which the running work is stale: a new capture is on its way. */
const OCR_CANCEL_SHELL_EVENTS = [
  'trigger-capture',
  'trigger-rectangle-capture',
  'trigger-circle-capture',
  'trigger-lasso-capture',
  'trigger-scrolling-capture',
  'start-region-selection',
] as const;

interface RunRecord {
  token: number;
  sessionId: number;
  fingerprint: string;
  /** The entry before this run was admitted: what a cancelled run gives back. */
  previous: OcrEntry | undefined;
  finished: boolean;
  tileIds: string[];
  latest: TileReport | null;
  progress: ProgressThrottle | null;
  settled: boolean;
  ended: Promise<void>;
}

interface OcrProviderProps {
  children?: ReactNode;
  /** Tests stand in for the tile runs and the clipboard. */
  runTiledOcr?: (run: TiledOcrRun) => Promise<void>;
  copyStrategies?: CopyStrategies;
  inShell?: () => boolean;
}

export function OcrProvider({
  children,
  runTiledOcr = defaultRunTiledOcr,
  copyStrategies,
  inShell = isInShell,
}: OcrProviderProps) {
  const [entries, setEntriesState] = useState<Readonly<Record<string, OcrEntry>>>({});
  const [selected, setSelected] = useState<OcrSelection | null>(null);
  const [hovered, setHovered] = useState<OcrSelection | null>(null);
  const [textMenu, setTextMenu] = useState<OcrPoint | null>(null);
  const [actionAnchor, setActionAnchor] = useState<OcrPoint | null>(null);
  const [toast, setToast] = useState<string | null>(null);

  // The entries as the runs last left them, ahead of the render that shows them.
  const entriesRef = useRef<Record<string, OcrEntry>>({});
  const runs = useRef(new RunTable<RunRecord, EnsureOcrRequest>());
  const readyTimers = useRef(new ReadyTimers(systemClock, OCR_READY_DELAY_MS));
  const toastTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const runRef = useRef(runTiledOcr);
  runRef.current = runTiledOcr;
  const inShellRef = useRef(inShell);
  inShellRef.current = inShell;

  const writeEntry = useCallback((key: string, entry: OcrEntry | undefined, urgent = true) => {
    const next = { ...entriesRef.current };
    if (entry) next[key] = entry;
    else delete next[key];
    entriesRef.current = next;
    if (urgent) setEntriesState(next);
    else startTransition(() => setEntriesState(next));
  }, []);

  const owns = (key: string, record: RunRecord) =>
    runs.current.running(key) === record && isCurrentOcrSession(record.sessionId) && !record.settled;

  const settle = useCallback(
    (key: string, record: RunRecord) => {
      if (record.settled) return;
      record.settled = true;
      record.progress?.cancel();
      const current = entriesRef.current[key];
      if (current?.status === 'loading' && current.fingerprint === record.fingerprint)
        writeEntry(key, cancelledEntry(current, record.previous, record.finished));
    },
    [writeEntry],
  );

  /** Cancels every run; entries that were being filled go back to where a new request runs them. */
  const reset = useCallback(() => {
    bumpOcrSession();
    readyTimers.current.cancelAll((key) => {
      const current = entriesRef.current[key];
      if (current?.status === 'loading') writeEntry(key, readyEntry(current));
    });
    runs.current.cancelAll(settle);
    clearOcrImageCache();
    restartOcrRunQueue();
  }, [settle, writeEntry]);

  const resetAndClear = useCallback(() => {
    reset();
    entriesRef.current = {};
    setEntriesState({});
    runs.current.forgetAll();
    setSelected(null);
    setHovered(null);
    setTextMenu(null);
    setActionAnchor(null);
  }, [reset]);

  const ensureOcr = useCallback(
    async (request: EnsureOcrRequest): Promise<void> => {
      if (!inShellRef.current() || !request.dataUrl) return;
      const key = request.sourceKey;
      runs.current.noteRequest(key, request);
      const entry = entriesRef.current[key];
      let extendFrom: Set<string> | null = null;
      if (!request.force) {
        if (runs.current.running(key)) {
          // The newest content (or view) is read once the running run is over.
          runs.current.queueRerun(key, request);
          return;
        }
        if (entry && entry.fingerprint === request.fingerprint) {
          if (entry.status === 'loading') return;
          if (entry.status === 'ready') {
            const ids = runs.current.tilesRead(key, request.fingerprint);
            const unread = buildOcrTiles(entry.imageWidth, entry.imageHeight).filter((t) => !ids.has(t.id));
            const limit = request.maxTilesOverride ?? OCR_VIEWPORT_TILES;
            if (selectOcrTiles(unread, request.viewportRect, request.coverage ?? 'viewport', limit).length === 0)
              return;
            extendFrom = ids;
          }
        }
      }
      readyTimers.current.cancel(key);

      let endRun!: () => void;
      const record = runs.current.start(key, extendFrom !== null, (token) => ({
        token,
        sessionId: currentOcrSession(),
        fingerprint: request.fingerprint,
        previous: entry,
        finished: false,
        tileIds: [],
        latest: null,
        progress: null,
        settled: false,
        ended: new Promise<void>((ok) => (endRun = ok)),
      }));
      writeEntry(key, admittedEntry(key, request.fingerprint, request, entry, extendFrom !== null));

      const applyLatest = (urgent: boolean) => {
        const report = record.latest;
        const current = entriesRef.current[key];
        if (!report || !current) return;
        writeEntry(key, appliedTile(current, report), urgent);
        if (report.lastTile) {
          const ids = new Set(extendFrom ?? []);
          for (const id of record.tileIds) ids.add(id);
          runs.current.markRead(key, record.fingerprint, ids);
        }
      };

      const reports = new ProgressThrottle(systemClock, OCR_PROGRESS_THROTTLE_MS, () => applyLatest(false));
      record.progress = reports;

      try {
        await runRef.current({
          sessionId: record.sessionId,
          sourceKey: key,
          dataUrl: request.dataUrl,
          fingerprint: request.fingerprint,
          viewportRect: request.viewportRect,
          priority: request.priority ?? 'interactive',
          coverage: request.coverage ?? 'viewport',
          maxTilesOverride: request.maxTilesOverride,
          imageWidth: request.imageWidth,
          imageHeight: request.imageHeight,
          skipTileIds: extendFrom ?? undefined,
          initialRegions: extendFrom ? entry?.regions : undefined,
          onStart: (width, height, tiles) => {
            if (!owns(key, record)) return;
            const current = entriesRef.current[key];
            if (current) writeEntry(key, startedEntry(current, width, height, tiles), false);
          },
          onTileComplete: (regions, width, height, progress, { lastTile }) => {
            if (!owns(key, record)) return;
            record.tileIds.push(progress.tileId);
            record.latest = { regions, width, height, completed: progress.completed, total: progress.total, lastTile };
            reports.report(true, () => owns(key, record));
          },
          onRegionsRead: (regions, width, height) => {
            if (!owns(key, record)) return;
            const shown = entriesRef.current[key];
            const completed = record.tileIds.length;
            record.latest = { regions, width, height, completed, total: shown?.tilesTotal ?? 0, lastTile: false };
            // The first lines go up at once; later ones at most once per throttle window.
            reports.report(!shown || shown.regions.length === 0, () => owns(key, record));
          },
          onDone: () => {
            if (!owns(key, record)) return;
            reports.flush();
            const current = entriesRef.current[key];
            if (!current) return;
            writeEntry(key, doneEntry(current));
            record.finished = true;
            const session = record.sessionId;
            readyTimers.current.schedule(key, () => {
              const now = entriesRef.current[key];
              if (isCurrentOcrSession(session) && now?.status === 'loading' && now.fingerprint === record.fingerprint)
                writeEntry(key, readyEntry(now));
            });
          },
          onError: (message) => {
            if (!owns(key, record)) return;
            const current = entriesRef.current[key];
            if (current) writeEntry(key, erroredEntry(current, message));
            record.finished = true;
            record.settled = true;
          },
        });
      } finally {
        reports.cancel();
        // A run cancelled by a session change from elsewhere gives its entry back here.
        if (!isCurrentOcrSession(record.sessionId)) settle(key, record);
        record.settled = true;
        runs.current.finish(key, record);
        endRun();
      }
      const rerun = isCurrentOcrSession(record.sessionId) ? runs.current.takeRerun(key) : undefined;
      if (rerun) void ensureOcrRef.current(rerun);
    },
    [settle, writeEntry],
  );
  const ensureOcrRef = useRef(ensureOcr);
  ensureOcrRef.current = ensureOcr;

  const storeOcrResult = useCallback<OcrContextValue['storeOcrResult']>(
    (sourceKey, fingerprint, result) =>
      writeEntry(sourceKey, {
        sourceKey,
        fingerprint,
        status: 'ready',
        imageWidth: result.imageWidth,
        imageHeight: result.imageHeight,
        regions: result.regions,
        error: null,
        progressPercent: 100,
        tilesCompleted: 0,
        tilesTotal: 0,
      }),
    [writeEntry],
  );

  const clearSelection = useCallback(() => {
    setSelected(null);
    setTextMenu(null);
    setActionAnchor(null);
  }, []);

  const selectRegion = useCallback(
    (selection: OcrSelection | null, anchor?: OcrPoint) => {
      if (!selection) return clearSelection();
      setSelected(selection);
      if (anchor) setActionAnchor(anchor);
    },
    [clearSelection],
  );

  const showToast = useCallback((message: string) => {
    if (toastTimer.current !== null) clearTimeout(toastTimer.current);
    setToast(message);
    toastTimer.current = setTimeout(() => {
      toastTimer.current = null;
      setToast(null);
    }, OCR_TOAST_MS);
  }, []);
  useEffect(
    () => () => {
      if (toastTimer.current !== null) clearTimeout(toastTimer.current);
    },
    [],
  );

  const selectedRegion = useMemo(() => {
    if (!selected) return null;
    return entries[selected.sourceKey]?.regions.find((r) => r.id === selected.regionId) ?? null;
  }, [entries, selected]);

  const copyText = useCallback(
    async (text: string) => {
      const ok = await copyTextToClipboard(text, copyStrategies);
      showToast(ok ? 'Copied text' : 'Copy failed');
      setTextMenu(null);
    },
    [copyStrategies, showToast],
  );

  const selectedRegionRef = useRef(selectedRegion);
  selectedRegionRef.current = selectedRegion;
  const copySelectedText = useCallback(async () => {
    const region = selectedRegionRef.current;
    if (!region) return;
    await copyText(region.text ?? '');
  }, [copyText]);

  const selectedRef = useRef(selected);
  selectedRef.current = selected;
  const copyAllText = useCallback(async () => {
    const key = selectedRef.current?.sourceKey;
    if (!key) return;
    const request = runs.current.lastRequest(key);
    if (request) {
      // Whatever is being read now first, then every tile not read yet.
      for (let running = runs.current.running(key); running; running = runs.current.running(key)) await running.ended;
      runs.current.takeRerun(key);
      await ensureOcr({ ...request, coverage: 'full', maxTilesOverride: OCR_FULL_TILES });
      for (let running = runs.current.running(key); running; running = runs.current.running(key)) await running.ended;
    }
    await copyText(joinRegionTexts(entriesRef.current[key]?.regions ?? []));
  }, [copyText, ensureOcr]);

  // Shell and window events that cancel the work, and the one that also forgets it.
  useEffect(() => {
    const onCancel = () => reset();
    const stops = [
      onWindowEvent('ocr-cancel-all', onCancel),
      onWindowEvent('new-screenshot-captured', () => resetAndClear()),
      ...(inShellRef.current() ? OCR_CANCEL_SHELL_EVENTS.map((event) => listen(event, onCancel)) : []),
    ];
    return () => {
      for (const stop of stops) stop();
    };
  }, [reset, resetAndClear]);

  // Copy and Escape while a line is picked, ahead of the canvases' own keys.
  useEffect(() => {
    if (!selected) return;
    const onKey = (e: KeyboardEvent) => {
      if (isEditableTarget(e.target) || isEditableTarget(document.activeElement)) return;
      if (e.key.toLowerCase() === 'c' && e.ctrlKey && !e.altKey && !e.metaKey) {
        e.preventDefault();
        e.stopPropagation();
        void copySelectedText();
      } else if (e.key === 'Escape') {
        clearSelection();
      }
    };
    window.addEventListener('keydown', onKey, true);
    return () => window.removeEventListener('keydown', onKey, true);
  }, [selected, copySelectedText, clearSelection]);

  const readingProgress = useMemo(() => readingProgressOf(entries), [entries]);

  const value = useMemo<OcrContextValue>(
    () => ({
      entries,
      selected,
      selectedRegion,
      hovered,
      textMenu,
      actionAnchor,
      readingProgress,
      toast,
      ensureOcr,
      storeOcrResult,
      selectRegion,
      setHoveredRegion: (selection) => setHovered(selection),
      clearHovered: () => setHovered(null),
      openTextMenu: (point) => {
        setTextMenu(point);
        setActionAnchor(point);
      },
      closeTextMenu: () => setTextMenu(null),
      copySelectedText,
      copyAllText,
      clearSelection,
    }),
    [
      entries,
      selected,
      selectedRegion,
      hovered,
      textMenu,
      actionAnchor,
      readingProgress,
      toast,
      ensureOcr,
      storeOcrResult,
      selectRegion,
      copySelectedText,
      copyAllText,
      clearSelection,
    ],
  );

  return (
    <OcrRequestContext.Provider value={ensureOcr}>
      <OcrContext.Provider value={value}>
        {children}
        <OcrActionPieces />
      </OcrContext.Provider>
    </OcrRequestContext.Provider>
  );
}
