// The screen recorder's bar: settings (frame rate, quality, microphone, webcam), the running
// recording, and the finalising step; kept out of the recording itself while mounted.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from 'react';
import { frontendLogger } from '../core';
import { NO_AUDIO, type AudioDevice, type RecordingRegion } from './commands';
import { friendlyVideoError } from './format';
import { recorderKeyAction, useKeyActions, useRecorderView, type RecorderView } from './barFlow';
import { Bar, Button, DragHandle, ErrorBar, Select, Spacer, Spinner, Title, useFadeIn } from './parts';
import type { RecorderPort } from './port';
import {
  ASPECT_RATIOS,
  cancelRecording,
  onVideoRecorderError,
  regionChosen,
  startVideo,
  stopVideo,
  VIDEO_FPS,
  VIDEO_MIN_REGION,
  VIDEO_QUALITY,
  type OnFinished,
  type VideoSettings,
} from './sequences';
import { WebcamButton, RunningControls } from './controls';
import { useAudioDevices, usePort, useProgress, useShellEvent } from './useRecorderBase';

const ENTER_WITHOUT_REGION = 'Enter ignored — no valid region selected yet (draw a selection first)';

interface VideoRecorderToolbarProps {
  region: RecordingRegion | null;
  onFinished: OnFinished;
  mode?: 'record' | 'region';
  aspectRatio?: string;
  onAspectRatioChange?(ratio: string): void;
  onRegionConfirm?(region: RecordingRegion, settings: VideoSettings): void;
  onCancel?(): void;
  initialSettings?: Partial<VideoSettings>;
  autoStart?: boolean;
  port?: RecorderPort;
  /** Devices known before the first answer (tests of the views). */
  initialDevices?: AudioDevice[];
  initialView?: RecorderView;
}

/** What Enter and Escape do in the video bar. */
export function videoKeyAction(s: {
  key: 'Enter' | 'Escape';
  view: RecorderView;
  ready: boolean;
  mode: 'record' | 'region';
  region: RecordingRegion | null;
}) {
  return recorderKeyAction({ ...s, minRegion: VIDEO_MIN_REGION });
}

export function audioChoices(devices: AudioDevice[]) {
  return [{ value: NO_AUDIO, label: 'No Audio' }, ...devices.map((d) => ({ value: d.deviceId, label: d.label }))];
}

export function VideoRecorderToolbar({
  region,
  onFinished,
  mode = 'record',
  aspectRatio = 'custom',
  onAspectRatioChange,
  onRegionConfirm,
  onCancel,
  initialSettings,
  autoStart = false,
  port: givenPort,
  initialDevices,
  initialView = 'settings',
}: VideoRecorderToolbarProps) {
  const port = usePort(givenPort);
  const { view, setView, error, setError, showError, fail, stopOnce, guard } = useRecorderView(initialView);
  const { devices, loading } = useAudioDevices(port, initialDevices);
  const [audioDeviceId, setAudioDeviceId] = useState(initialSettings?.audioDeviceId ?? NO_AUDIO);
  const [fps, setFps] = useState(initialSettings?.fps ?? 30);
  const [quality, setQuality] = useState(initialSettings?.quality ?? 23);
  const [annotations, setAnnotations] = useState(initialSettings?.annotationsOpen ?? false);
  const [webcam, setWebcam] = useState(false);
  const [starting, setStarting] = useState(false);
  const autoStarted = useRef(false);
  const progress = useProgress('video-recording-progress');
  const fade = useFadeIn();

  useEffect(() => {
    void port.setWindowDisplayAffinity(true).catch((e: unknown) => console.error('Display affinity failed:', e));
    return () =>
      void port.setWindowDisplayAffinity(false).catch((e: unknown) => console.error('Display affinity failed:', e));
  }, [port]);

  const record = useCallback(
    async (settings: VideoSettings) => {
      if (mode === 'region') {
        if (regionChosen(region, VIDEO_MIN_REGION)) onRegionConfirm?.(region, settings);
        return;
      }
      if (!regionChosen(region, VIDEO_MIN_REGION)) return;
      try {
        await startVideo(port, region, settings);
        setView('recording');
      } catch (e) {
        fail(e);
      }
    },
    [mode, region, onRegionConfirm, port, setView, fail],
  );

  const current: VideoSettings = { fps, quality, audioDeviceId, annotationsOpen: annotations };

  // Before the bar is first painted: a paint of the window at its old, full-screen size costs
  // more than the start itself.
  useLayoutEffect(() => {
    if (!autoStart || mode !== 'record' || autoStarted.current) return;
    autoStarted.current = true;
    setStarting(true);
    void record({
      fps: initialSettings?.fps ?? 30,
      quality: initialSettings?.quality ?? 23,
      audioDeviceId: initialSettings?.audioDeviceId ?? NO_AUDIO,
      annotationsOpen: initialSettings?.annotationsOpen ?? false,
    }).finally(() => setStarting(false));
  }, [autoStart, mode, record, initialSettings]);

  useShellEvent('video-recording-error', (payload) => {
    guard.clear();
    showError(friendlyVideoError(typeof payload === 'string' ? payload : JSON.stringify(payload)));
    void onVideoRecorderError(port, payload).then(setError);
  });

  const stop = () =>
    stopOnce(async () => {
      setAnnotations(false);
      await stopVideo(port, onFinished);
    });

  const cancel = () => void cancelRecording(port, port.cancelVideoRecording, onFinished);
  const close = () => {
    if (mode === 'region') {
      onCancel?.();
      return;
    }
    void cancelRecording(port, null, onFinished);
  };

  const pauseResume = () =>
    (progress.paused ? port.resumeVideoRecording() : port.pauseVideoRecording()).catch((e: unknown) =>
      console.error('Pause/resume failed:', e),
    );

  useKeyActions((key) => {
    const action = videoKeyAction({ key, view, ready: !loading && !starting, mode, region });
    if (action === 'no-region') frontendLogger.info(ENTER_WITHOUT_REGION);
    else if (action === 'record') void record(current);
    else if (action === 'cancel') cancel();
    else if (action === 'close') close();
  });

  if (view === 'error') return <ErrorBar text={error} onClose={() => void cancelRecording(port, null, onFinished)} />;
  if (view === 'stopping')
    return (
      <Bar testId="video-stopping">
        <Spinner />
        <span>Finalizing video...</span>
      </Bar>
    );
  if (starting)
    return (
      <Bar testId="video-starting" style={fade}>
        <Spinner />
        <span>Starting recording...</span>
      </Bar>
    );
  if (view === 'recording')
    return (
      <Bar testId="video-recording" style={fade}>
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

  const audio = audioChoices(devices);
  const audioLabel = audio.find((a) => a.value === audioDeviceId)?.label ?? 'No Audio';
  const recordDisabled = loading || (mode === 'region' ? !regionChosen(region, VIDEO_MIN_REGION) : !region);
  return (
    <Bar testId="video-settings">
      <DragHandle />
      <Title>Video</Title>
      {mode === 'region' && (
        <Select
          value={aspectRatio}
          options={ASPECT_RATIOS}
          onChange={(v) => onAspectRatioChange?.(v)}
          title="Aspect ratio"
        />
      )}
      <Select value={fps} options={VIDEO_FPS} onChange={setFps} title="Frame rate" />
      <Select value={quality} options={VIDEO_QUALITY} onChange={setQuality} title="Quality" />
      <Select
        value={audioDeviceId}
        options={audio}
        onChange={setAudioDeviceId}
        title={audioLabel}
        testId="audio-select"
      />
      <WebcamButton port={port} region={region} on={webcam} onChange={setWebcam} />
      <Spacer />
      <Button primary testId="recorder-record" disabled={recordDisabled} onClick={() => void record(current)}>
        Record
      </Button>
      <Button title="Close (Esc)" onClick={close}>
        ✕
      </Button>
    </Bar>
  );
}
