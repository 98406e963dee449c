// State and wiring the recorder bars share: the port, progress events, the stop guard.
import { useEffect, useMemo, useRef, useState } from 'react';
import { frontendLogger, listen } from '../core';
import type { ShellEventName, ShellEvents } from '../core/events';
import type { AudioDevice } from './commands';
import { shellRecorderPort, type RecorderPort } from './port';
import { createStopGuard } from './sequences';

const defaultPort = (): RecorderPort =>
  shellRecorderPort((level, message) =>
    level === 'error' ? frontendLogger.error(message) : frontendLogger.info(message),
  );

export function usePort(given?: RecorderPort): RecorderPort {
  return useMemo(() => given ?? defaultPort(), [given]);
}

/** Listens to a back-end event for the bar's lifetime; the handler may change between renders. */
export function useShellEvent<E extends ShellEventName>(event: E, handler: (payload: ShellEvents[E]) => void) {
  const current = useRef(handler);
  current.current = handler;
  useEffect(() => listen(event, ({ payload }) => current.current(payload)), [event]);
}

interface Progress {
  elapsedMs: number;
  frameCount: number;
  paused: boolean;
}

export function useProgress(event: 'gif-record-progress' | 'video-recording-progress' | 'voice-recording-progress') {
  const [progress, setProgress] = useState<Progress>({ elapsedMs: 0, frameCount: 0, paused: false });
  useShellEvent(event, (p) =>
    // Events come every 100 ms; a render only when something shown changed.
    setProgress((old) => {
      const next = { elapsedMs: p.elapsed_ms, frameCount: p.frame_count ?? 0, paused: p.is_paused };
      const sameTenth = Math.floor(old.elapsedMs / 100) === Math.floor(next.elapsedMs / 100);
      return sameTenth && old.frameCount === next.frameCount && old.paused === next.paused ? old : next;
    }),
  );
  return progress;
}

export function useStopGuard() {
  return useMemo(() => createStopGuard(), []);
}

/**
 * The microphones the back end lists, asked once per port. `pick` lets a bar choose a device
 * from the first answer; `loading` holds until that answer arrives.
 */
export function useAudioDevices(
  port: RecorderPort,
  initial: AudioDevice[] | undefined,
  pick?: (list: AudioDevice[]) => void,
) {
  const [devices, setDevices] = useState<AudioDevice[]>(initial ?? []);
  const [loading, setLoading] = useState(initial === undefined);
  const pickRef = useRef(pick);
  pickRef.current = pick;
  useEffect(() => {
    let live = true;
    void port.getAudioDevices().then((list) => {
      if (!live) return;
      setDevices(list);
      pickRef.current?.(list);
      setLoading(false);
    });
    return () => {
      live = false;
    };
  }, [port]);
  return { devices, loading };
}
