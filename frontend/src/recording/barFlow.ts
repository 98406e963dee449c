// What the GIF and video bars share beyond their buttons: the view a bar shows, how a failure and
// a stop move it, and what Enter and Escape do in it.
import { useCallback, useRef, useState } from 'react';
import type { RecordingRegion } from './commands';
import { useBarKeys } from './parts';
import { errorText, regionChosen } from './sequences';
import { useStopGuard } from './useRecorderBase';

/** The settings (the GIF bar's "ready"), the running recording, its finalising, or a failure. */
export type RecorderView = 'settings' | 'recording' | 'stopping' | 'error';
type KeyAction = 'record' | 'no-region' | 'cancel' | 'close' | null;

/** What Enter and Escape do in a recorder bar. */
export function recorderKeyAction(s: {
  key: 'Enter' | 'Escape';
  view: RecorderView;
  ready: boolean;
  mode: 'record' | 'region';
  region: RecordingRegion | null;
  minRegion: number;
}): KeyAction {
  if (s.key === 'Enter') {
    if (s.view !== 'settings' || !s.ready) return null;
    if (s.mode === 'region' && !regionChosen(s.region, s.minRegion)) return 'no-region';
    return 'record';
  }
  if (s.view === 'recording') return 'cancel';
  return s.view === 'settings' ? 'close' : null;
}

/** The bar's view, its error text, and Stop run once with the view following it. */
export function useRecorderView(initial: RecorderView) {
  const [view, setView] = useState<RecorderView>(initial);
  const [error, setError] = useState('');
  const guard = useStopGuard();
  const showError = useCallback((text: string) => {
    setError(text);
    setView('error');
  }, []);
  const fail = useCallback((e: unknown) => showError(errorText(e)), [showError]);
  const stopOnce = (run: () => Promise<void>, failed: (e: unknown) => void = fail) =>
    guard
      .run(async () => {
        setView('stopping');
        await run();
      })
      .catch(failed);
  return { view, setView, error, setError, showError, fail, stopOnce, guard };
}

/** Enter and Escape for the bar's lifetime; the handler may change with every render. */
export function useKeyActions(onKey: (key: 'Enter' | 'Escape') => void) {
  const current = useRef(onKey);
  current.current = onKey;
  useBarKeys(useCallback((key) => current.current(key), []));
}
