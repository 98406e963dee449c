// Rows of buttons the GIF and video bars share: the webcam switch of their settings and the
// controls of a running recording.
import type { RecordingRegion } from './commands';
import { Button, DragHandle, Elapsed, RecordingDot, Spacer } from './parts';
import type { RecorderPort } from './port';
import { toggleAnnotations, toggleWebcam, webcamOffered } from './sequences';

export function WebcamButton(props: {
  port: RecorderPort;
  region: RecordingRegion | null;
  on: boolean;
  onChange(on: boolean): void;
}) {
  const { port, region, on, onChange } = props;
  return (
    <Button
      title={on ? 'Turn off webcam' : 'Turn on webcam'}
      disabled={!webcamOffered(region)}
      onClick={() =>
        void toggleWebcam(port, region, on)
          .then(onChange)
          .catch((e: unknown) => console.error(e))
      }
    >
      Webcam
    </Button>
  );
}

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
      <Button onClick={props.onPauseResume} testId="recorder-pause">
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
