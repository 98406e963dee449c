// The voice recorder's bar: the microphone and Record, then the running recording.
import { useState } from 'react';
import { useKeyActions } from './barFlow';
import type { AudioDevice } from './commands';
import { PAUSE_WIDTH } from './controls';
import { Bar, Button, Elapsed, ErrorBar, LevelBars, Select, Spacer, Spinner, useFadeIn } from './parts';
import type { RecorderPort } from './port';
import { DEFAULT_MICROPHONE, errorText, startVoice, stopVoice, voiceDeviceChoices, type OnFinished } from './sequences';
import { useAudioDevices, usePort, useProgress, useStopGuard } from './useRecorderBase';

/** The voice window's size; the bar fills it. */
const VOICE_BAR_WIDTH = 440;

type VoiceView = 'settings' | 'recording' | 'stopping' | 'error';

interface VoiceRecorderToolbarProps {
  onFinished: OnFinished;
  port?: RecorderPort;
  initialDevices?: AudioDevice[];
  initialView?: VoiceView;
}

export function VoiceRecorderToolbar({
  onFinished,
  port: givenPort,
  initialDevices,
  initialView = 'settings',
}: VoiceRecorderToolbarProps) {
  const port = usePort(givenPort);
  const [view, setView] = useState<VoiceView>(initialView);
  const [device, setDevice] = useState(initialDevices?.[0]?.deviceId ?? DEFAULT_MICROPHONE);
  const { devices, loading } = useAudioDevices(port, initialDevices, (list) => {
    if (list.length > 0) setDevice((d) => (d === DEFAULT_MICROPHONE ? list[0].deviceId : d));
  });
  const [error, setError] = useState('');
  const progress = useProgress('voice-recording-progress');
  const guard = useStopGuard();
  const fade = useFadeIn();

  const record = async (deviceId: string) => {
    try {
      await startVoice(port, deviceId);
      setView('recording');
    } catch (e) {
      setError(errorText(e));
      setView('error');
    }
  };

  const stop = () =>
    guard
      .run(async () => {
        setView('stopping');
        await stopVoice(port, onFinished);
      })
      .catch((e: unknown) => {
        setError(errorText(e));
        setView('error');
      });

  const pauseResume = () =>
    (progress.paused ? port.resumeVoiceRecording() : port.pauseVoiceRecording()).catch((e: unknown) =>
      port.log('error', `Voice pause/resume failed: ${String(e)}`),
    );

  const cancel = () =>
    void port
      .cancelVoiceRecording()
      .catch(() => undefined)
      .then(() => onFinished());

  useKeyActions((key) => {
    if (key === 'Enter' && view === 'settings' && !loading) void record(device);
    if (key === 'Escape' && view === 'recording') cancel();
    else if (key === 'Escape' && view === 'settings') onFinished();
  });

  if (view === 'error') return <ErrorBar text={error} onClose={() => onFinished()} width={VOICE_BAR_WIDTH} />;
  if (view === 'stopping')
    return (
      <Bar width={VOICE_BAR_WIDTH} testId="voice-stopping">
        <Spinner />
        <span>Finalizing recording...</span>
      </Bar>
    );
  if (view === 'recording')
    return (
      <Bar width={VOICE_BAR_WIDTH} testId="voice-recording" style={fade}>
        <LevelBars paused={progress.paused} />
        <Elapsed ms={progress.elapsedMs} />
        <Spacer />
        <Button onClick={() => void pauseResume()} testId="recorder-pause" width={PAUSE_WIDTH}>
          {progress.paused ? 'Resume' : 'Pause'}
        </Button>
        <Button primary onClick={() => void stop()} testId="recorder-stop">
          Stop
        </Button>
        <Button title="Cancel (Esc)" onClick={cancel} testId="recorder-cancel">
          ✕
        </Button>
      </Bar>
    );
  const choices = voiceDeviceChoices(devices, loading);
  return (
    <Bar width={VOICE_BAR_WIDTH} testId="voice-settings" style={fade}>
      <Select
        value={device}
        options={choices}
        onChange={setDevice}
        title={choices.find((c) => c.value === device)?.label ?? 'Microphone'}
        testId="microphone-select"
      />
      <Spacer />
      <Button primary testId="recorder-record" disabled={loading} onClick={() => void record(device)}>
        Record
      </Button>
      <Button title="Close (Esc)" onClick={() => onFinished()} testId="recorder-close">
        ✕
      </Button>
    </Bar>
  );
}
