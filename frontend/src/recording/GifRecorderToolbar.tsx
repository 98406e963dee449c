// The GIF recorder's bar: settings and Record, then the running recording, then its encoding.
import { useCallback, useState } from 'react';
import type { RecordingRegion } from './commands';
import { Bar, Button, DragHandle, ErrorBar, Select, Spacer, Spinner, Title, useBarKeys, useFadeIn } from './parts';
import type { RecorderPort } from './port';
import {
  ASPECT_RATIOS,
  cancelRecording,
  errorText,
  GIF_FPS,
  GIF_MIN_REGION,
  regionChosen,
  startGif,
  stopGif,
  type OnFinished,
} from './sequences';
import { RunningControls, WebcamButton } from './controls';
import { usePort, useProgress, useShellEvent, useStopGuard } from './useRecorderBase';

type GifView = 'ready' | 'recording' | 'stopping' | 'error';

interface GifRecorderToolbarProps {
  region: RecordingRegion | null;
  onFinished: OnFinished;
  mode?: 'record' | 'region';
  aspectRatio?: string;
  onAspectRatioChange?(ratio: string): void;
  onRegionConfirm?(region: RecordingRegion): void;
  onCancel?(): void;
  port?: RecorderPort;
  /** The view to start in (tests of the views). */
  initialView?: GifView;
}

export function GifRecorderToolbar({
  region,
  onFinished,
  mode = 'record',
  aspectRatio = 'custom',
  onAspectRatioChange,
  onRegionConfirm,
  onCancel,
  port: givenPort,
  initialView = 'ready',
}: GifRecorderToolbarProps) {
  const port = usePort(givenPort);
  const [view, setView] = useState<GifView>(initialView);
  const [fps, setFps] = useState(15);
  const [webcam, setWebcam] = useState(false);
  const [annotations, setAnnotations] = useState(false);
  const [error, setError] = useState('');
  const [encode, setEncode] = useState<{ current: number; total: number } | null>(null);
  const progress = useProgress('gif-record-progress');
  const guard = useStopGuard();
  const fade = useFadeIn();
  useShellEvent('gif-encode-progress', setEncode);

  const fail = (e: unknown) => {
    setError(errorText(e));
    setView('error');
  };

  const record = useCallback(async () => {
    if (mode === 'region') {
      if (regionChosen(region, GIF_MIN_REGION)) onRegionConfirm?.(region);
      return;
    }
    if (!region) return;
    try {
      await startGif(port, region, fps);
      setView('recording');
      setAnnotations(true);
    } catch (e) {
      fail(e);
    }
  }, [mode, region, onRegionConfirm, port, fps]);

  const stop = () =>
    guard
      .run(async () => {
        setView('stopping');
        setAnnotations(false);
        await stopGif(port, onFinished);
      })
      .catch(fail);

  const cancel = () => void cancelRecording(port, port.cancelGifRecording, onFinished);

  const close = () => {
    void (async () => {
      await port.cleanupAnnotations().catch(() => undefined);
      await port.hideWebcamBubble().catch(() => undefined);
      if (mode === 'region' && onCancel) onCancel();
      else onFinished();
    })();
  };

  const pauseResume = () =>
    (progress.paused ? port.resumeGifRecording() : port.pauseGifRecording()).catch((e: unknown) =>
      console.error('Pause/resume failed:', e),
    );

  useBarKeys(
    useCallback(
      (key) => {
        if (key === 'Enter' && view === 'ready') void record();
        if (key === 'Escape' && view === 'recording') cancel();
        else if (key === 'Escape' && view === 'ready') close();
      },
      // eslint-disable-next-line react-hooks/exhaustive-deps
      [view, record],
    ),
  );

  if (view === 'error') return <ErrorBar text={error} onClose={() => void cancelRecording(port, null, onFinished)} />;
  if (view === 'stopping') {
    const pct = encode && encode.total > 0 ? Math.round((encode.current / encode.total) * 100) : null;
    return (
      <Bar testId="gif-stopping">
        <Spinner />
        <span>{pct === null ? `Encoding GIF — ${progress.frameCount} frames...` : `Encoding GIF — ${pct}%`}</span>
      </Bar>
    );
  }
  if (view === 'recording') {
    return (
      <Bar testId="gif-recording">
        <RunningControls
          port={port}
          region={region}
          progress={progress}
          annotations={annotations}
          onAnnotations={setAnnotations}
          onPauseResume={() => void pauseResume()}
          onStop={() => void stop()}
          onCancel={cancel}
        />
      </Bar>
    );
  }
  return (
    <Bar testId="gif-ready" style={fade}>
      <DragHandle />
      <Title>Gif</Title>
      <Select
        value={aspectRatio}
        options={ASPECT_RATIOS}
        onChange={(v) => onAspectRatioChange?.(v)}
        title="Aspect ratio"
      />
      <Select value={fps} options={GIF_FPS} onChange={setFps} title="Frame rate" />
      <WebcamButton port={port} region={region} on={webcam} onChange={setWebcam} />
      <Spacer />
      <Button
        primary
        testId="recorder-record"
        disabled={mode === 'region' ? !regionChosen(region, GIF_MIN_REGION) : !region}
        onClick={() => void record()}
      >
        Record
      </Button>
      <Button title="Cancel (Esc)" onClick={close}>
        ✕
      </Button>
    </Bar>
  );
}
