// Rows of buttons the GIF and video bars share: the webcam switch of their settings and the
// controls of a running recording.
import { useEffect, useState } from 'react';
import type { RecordingRegion } from './commands';
import { Button, DragHandle, Elapsed, RecordingDot, Spacer } from './parts';
import type { RecorderPort } from './port';
import { toggleAnnotations, toggleWebcam, webcamOffered } from './sequences';

type CameraPresence = 'present' | 'absent' | 'unknown';

/** Whether the machine has a camera at all, as the web view lists its devices. */
function useCameraPresence(): CameraPresence {
  const [presence, setPresence] = useState<CameraPresence>('unknown');
  useEffect(() => {
    let live = true;
    const devices = typeof navigator === 'undefined' ? undefined : navigator.mediaDevices;
    if (!devices?.enumerateDevices) {
      setPresence('absent');
      return;
    }
    devices.enumerateDevices().then(
      (list) => live && setPresence(list.some((d) => d.kind === 'videoinput') ? 'present' : 'absent'),
      () => live && setPresence('absent'),
    );
    return () => {
      live = false;
    };
  }, []);
  return presence;
}

/** The webcam button as it shows: why it cannot be used, or what a press does. */
export function webcamButtonState(region: RecordingRegion | null, on: boolean, camera: CameraPresence) {
  if (camera === 'absent') return { disabled: true, label: 'No camera', title: 'No camera was found' };
  if (!webcamOffered(region))
    return { disabled: true, label: 'Webcam', title: 'The webcam needs a region of at least 300 × 300' };
  return { disabled: false, label: 'Webcam', title: on ? 'Turn off webcam' : 'Turn on webcam' };
}

export function WebcamButton(props: {
  port: RecorderPort;
  region: RecordingRegion | null;
  on: boolean;
  onChange(on: boolean): void;
  camera?: CameraPresence;
}) {
  const { port, region, on, onChange } = props;
  const detected = useCameraPresence();
  const state = webcamButtonState(region, on, props.camera ?? detected);
  return (
    <Button
      title={state.title}
      disabled={state.disabled}
      onClick={() =>
        void toggleWebcam(port, region, on)
          .then(onChange)
          .catch((e: unknown) => console.error(e))
      }
    >
      {state.label}
    </Button>
  );
}

/** Wide enough for "Resume": switching between the two never moves the bar's buttons. */
export const PAUSE_WIDTH = 96;

/** Handle, dot, time and frames, then annotation tools, pause or resume, stop and cancel. */
export function RunningControls(props: {
  port: RecorderPort;
  region: RecordingRegion | null;
  progress: { elapsedMs: number; frameCount: number; paused: boolean };
  annotations: boolean;
  onAnnotations(open: boolean): void;
  onPauseResume(): void;
  onStop(): void;
  onCancel(): void;
}) {
  const { port, region, progress, annotations } = props;
  return (
    <>
      <DragHandle />
      <RecordingDot paused={progress.paused} ms={progress.elapsedMs} />
      <Elapsed ms={progress.elapsedMs} />
      <span>{progress.frameCount} frames</span>
      <Spacer />
      <Button
        onClick={() =>
          region &&
          void toggleAnnotations(port, region, annotations, true)
            .then(props.onAnnotations)
            .catch((e: unknown) => console.error(e))
        }
      >
        Annotation tools
      </Button>
      <Button onClick={props.onPauseResume} testId="recorder-pause" width={PAUSE_WIDTH}>
        {progress.paused ? 'Resume' : 'Pause'}
      </Button>
      <Button primary onClick={props.onStop} testId="recorder-stop">
        Stop
      </Button>
      <Button title="Cancel (Esc)" onClick={props.onCancel}>
        ✕
      </Button>
    </>
  );
}
