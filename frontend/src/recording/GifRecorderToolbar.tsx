// The GIF recorder's bar: settings and Record, then the running recording, then its encoding.
import { useCallback, useState } from 'react';
import { recorderKeyAction, useKeyActions, useRecorderView, type RecorderView } from './barFlow';
import type { RecordingRegion } from './commands';
import { Bar, Button, DragHandle, ErrorBar, Select, Spacer, Spinner, Title, useFadeIn } from './parts';
import type { RecorderPort } from './port';
import {
  ASPECT_RATIOS,
  cancelRecording,
  GIF_FPS,
  GIF_MIN_REGION,
  regionChosen,
  startGif,
  stopGif,
  type OnFinished,
} from './sequences';
import { RunningControls, WebcamButton } from './controls';
import { usePort, useProgress, useShellEvent } from './useRecorderBase';

interface GifRecorderToolbarProps {
  region: RecordingRegion | null;
  onFinished: OnFinished;
  mode?: 'record' | 'region';
  aspectRatio?: string;
  onAspectRatioChange?(ratio: string): void;
  onRegionConfirm?(region: RecordingRegion): void;
  onCancel?(): void;
  port?: RecorderPort;
  /** The view to start in (tests of the views); "settings" is the bar's ready view. */
  initialView?: RecorderView;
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
  initialView = 'settings',
}: GifRecorderToolbarProps) {
  const port = usePort(givenPort);
  const { view, setView, error, fail, stopOnce } = useRecorderView(initialView);
  const [fps, setFps] = useState(15);
  const [webcam, setWebcam] = useState(false);
  const [annotations, setAnnotations] = useState(false);
  const [encode, setEncode] = useState<{ current: number; total: number } | null>(null);
  const progress = useProgress('gif-record-progress');
  const fade = useFadeIn();
  useShellEvent('gif-encode-progress', setEncode);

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
  }, [mode, region, onRegionConfirm, port, fps, setView, fail]);

  const stop = () =>
    stopOnce(async () => {
      setAnnotations(false);
      await stopGif(port, onFinished);
    });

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

  useKeyActions((key) => {
    const action = recorderKeyAction({ key, view, ready: true, mode, region, minRegion: GIF_MIN_REGION });
    // Enter without a region does what the disabled Record button does: nothing.
    if (action === 'record') void record();
    else if (action === 'cancel') cancel();
    else if (action === 'close') close();
  });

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
