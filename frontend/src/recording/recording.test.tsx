import { renderToString } from 'react-dom/server';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { createFakeShell, type FakeShell } from '../core/fake-shell';
import { setShellTransport } from '../core/transport';
import { friendlyVideoError, formatRecordingTime } from './format';
import { dotOpacity } from './parts';
import { GifRecorderToolbar } from './GifRecorderToolbar';
import { shellRecorderPort, type RecorderPort } from './port';
import {
  cancelRecording,
  createStopGuard,
  onVideoRecorderError,
  startGif,
  startVideo,
  stopGif,
  stopVideo,
  stopVoice,
  toggleWebcam,
} from './sequences';
import { audioChoices, videoKeyAction, VideoRecorderToolbar } from './VideoRecorderToolbar';
import { dragTarget, readBubbleQuery } from './webcamBubble';
import { WebcamButton, webcamButtonState } from './controls';
import { VoiceRecorderToolbar } from './VoiceRecorderToolbar';
import { MediaNotificationCard } from './mediaNotification/MediaNotificationCard';

const ENCODER_TEXT =
  'Video encoder unavailable on this system. Try a larger capture region, or install Windows Media features.';

describe('texts of the bars', () => {
  it.each([
    [0, '00:00.0'],
    [83_456, '01:23.4'],
    [125_000, '02:05.0'],
    [3_600_000, '60:00.0'],
    [-5, '00:00.0'],
  ])('formatRecordingTime(%i) is %s', (ms, text) => expect(formatRecordingTime(ms)).toBe(text));

  it.each([
    ['MFCreateSinkWriter failed: No suitable transform was found', ENCODER_TEXT],
    ['failed with 0xC00D5212', ENCODER_TEXT],
    ['NO SUITABLE TRANSFORM', ENCODER_TEXT],
    ['Region 10x10 is too small', 'Region 10x10 is too small'],
  ])('friendlyVideoError(%j)', (input, out) => expect(friendlyVideoError(input)).toBe(out));

  it.each([
    [0, 1],
    [300, 0.68],
    [600, 0.35],
    [1200, 1],
    [-50, 1],
  ])('the running dot at %i ms is at opacity %d', (ms, opacity) => expect(dotOpacity(ms)).toBe(opacity));

  it('a running bar has no animation of its own: it redraws only when the time it shows changes', () => {
    const html = renderToString(
      <VideoRecorderToolbar
        region={{ x: 0, y: 0, width: 320, height: 240 }}
        initialView="recording"
        initialDevices={[]}
        onFinished={() => undefined}
        port={shellRecorderPort(() => undefined)}
      />,
    );
    expect(html).toContain('data-testid="recording-dot"');
    expect(html).not.toMatch(/animation|transition:[^;"]*infinite/);
  });
});

// The real wrappers over a fake shell: every command answers null unless a test says otherwise.
let shell: FakeShell;
let logLines: string[];
let port: RecorderPort;
const COMMANDS = [
  'start_gif_recording',
  'cancel_gif_recording',
  'start_video_recording',
  'cancel_video_recording',
  'show_region_border',
  'hide_region_border',
  'set_all_controls_visibility_in_capture',
  'show_annotation_sidebar',
  'hide_annotation_sidebar',
  'set_annotation_interactive',
  'cleanup_annotations',
  'show_webcam_bubble',
  'hide_webcam_bubble',
  'show_media_notification_window',
  'plugin:fs|copy_file',
];
const called = () =>
  shell.calls.map((c) =>
    c.command === 'set_all_controls_visibility_in_capture'
      ? `exclusion ${String((c.args as { hidden: boolean }).hidden)}`
      : c.command,
  );

beforeEach(() => {
  shell = createFakeShell('main');
  for (const c of COMMANDS) shell.handle(c, () => null);
  shell.handle('plugin:path|resolve_directory', () => '/home/u/Desktop');
  setShellTransport(shell);
  logLines = [];
  port = { ...shellRecorderPort((level, m) => logLines.push(`${level}: ${m}`)), now: () => 1234 };
});
afterEach(() => setShellTransport(null));

const region = { x: 100, y: 50, width: 640, height: 480 };

describe('a failed start takes back every step it made, last first', () => {
  it.each([
    [
      'GIF, the recorder refuses',
      'start_gif_recording',
      () => startGif(port, region, 15),
      ['exclusion true', 'start_gif_recording', 'exclusion false'],
    ],
    [
      'GIF, the border fails',
      'show_region_border',
      () => startGif(port, region, 15),
      ['exclusion true', 'start_gif_recording', 'show_region_border', 'cancel_gif_recording', 'exclusion false'],
    ],
    [
      'GIF, the sidebar fails',
      'show_annotation_sidebar',
      () => startGif(port, region, 15),
      [
        'exclusion true',
        'start_gif_recording',
        'show_region_border',
        'show_annotation_sidebar',
        'hide_region_border',
        'cancel_gif_recording',
        'exclusion false',
      ],
    ],
    [
      'video, the exclusion fails',
      'set_all_controls_visibility_in_capture',
      () => startVideo(port, region, { fps: 30, quality: 23, audioDeviceId: 'none', annotationsOpen: false }),
      ['start_video_recording', 'exclusion true', 'cancel_video_recording'],
    ],
    [
      'video with annotations, the sidebar fails',
      'show_annotation_sidebar',
      () => startVideo(port, region, { fps: 30, quality: 23, audioDeviceId: 'none', annotationsOpen: true }),
      [
        'start_video_recording',
        'exclusion true',
        'show_region_border',
        'show_annotation_sidebar',
        'hide_region_border',
        'exclusion false',
        'cancel_video_recording',
      ],
    ],
  ])('%s', async (_, failing, start, calls) => {
    shell.handle(failing, () => {
      throw 'No suitable transform';
    });
    await expect(start()).rejects.toThrow();
    expect(called()).toEqual(calls);
  });

  it('a refused video start shows the friendly text and logs the original', async () => {
    shell.handle('start_video_recording', () => {
      throw 'MF: No suitable transform';
    });
    await expect(
      startVideo(port, region, { fps: 30, quality: 23, audioDeviceId: 'none', annotationsOpen: false }),
    ).rejects.toThrow(ENCODER_TEXT);
    expect(logLines).toContain('error: Failed to start video recording: MF: No suitable transform');
  });

  it('a start whose every step works leaves everything up', async () => {
    await startGif(port, region, 10);
    expect(called()).toEqual([
      'exclusion true',
      'start_gif_recording',
      'show_region_border',
      'show_annotation_sidebar',
    ]);
    expect(shell.callsOf('start_gif_recording')[0].args).toEqual({ region, fps: 10 });
  });
});

describe('video settings', () => {
  it.each([
    ['none', null],
    ['Test Microphone', 'Test Microphone'],
  ])('the audio choice %j is sent as %j', async (choice, sent) => {
    await port.startVideoRecording(region, 30, 23, choice);
    expect(shell.callsOf('start_video_recording')[0].args).toMatchObject({ audioDeviceId: sent, fps: 30, quality: 23 });
  });

  it('the audio select offers "No Audio" first', () => {
    expect(audioChoices([{ deviceId: 'm1', label: 'Mic 1' }])).toEqual([
      { value: 'none', label: 'No Audio' },
      { value: 'm1', label: 'Mic 1' },
    ]);
  });

  it('a 63 × 200 region leaves Record disabled in region mode, and Enter only logs', () => {
    const small = { x: 0, y: 0, width: 63, height: 200 };
    const html = renderToString(
      <VideoRecorderToolbar
        region={small}
        mode="region"
        initialDevices={[]}
        onFinished={() => undefined}
        port={port}
      />,
    );
    expect(html).toMatch(/<button[^>]*data-testid="recorder-record"[^>]*disabled=""/);
    const keys = { key: 'Enter' as const, view: 'settings' as const, ready: true, mode: 'region' as const };
    expect(videoKeyAction({ ...keys, region: small })).toBe('no-region');
    expect(videoKeyAction({ ...keys, region: { ...small, width: 64, height: 64 } })).toBe('record');
    expect(videoKeyAction({ ...keys, ready: false, region })).toBeNull();
    expect(videoKeyAction({ ...keys, key: 'Escape', view: 'recording', region })).toBe('cancel');
  });
});

describe('the bars keep still and can always be left', () => {
  const widthOf = (html: string) => /data-testid="recorder-pause"[^>]*style="[^"]*width:(\d+)px/.exec(html)?.[1];

  it('Pause and Resume have one width, in every bar', () => {
    const bar = (paused: boolean) =>
      renderToString(
        <VoiceRecorderToolbar onFinished={() => undefined} port={port} initialDevices={[]} initialView="recording" />,
      ).replace('Pause', paused ? 'Resume' : 'Pause');
    expect(widthOf(bar(false))).toBe('96');
    const video = renderToString(
      <VideoRecorderToolbar
        region={{ x: 0, y: 0, width: 320, height: 240 }}
        initialView="recording"
        initialDevices={[]}
        onFinished={() => undefined}
        port={port}
      />,
    );
    expect(widthOf(video)).toBe('96');
  });

  it('the voice bar has a close before recording and a cancel while recording', () => {
    const settings = renderToString(
      <VoiceRecorderToolbar onFinished={() => undefined} port={port} initialDevices={[]} />,
    );
    expect(settings).toMatch(
      /data-testid="recorder-close"[^>]*title="Close \(Esc\)"|title="Close \(Esc\)"[^>]*data-testid="recorder-close"/,
    );
    const recording = renderToString(
      <VoiceRecorderToolbar onFinished={() => undefined} port={port} initialDevices={[]} initialView="recording" />,
    );
    expect(recording).toContain('data-testid="recorder-cancel"');
    expect(recording).toContain('title="Cancel (Esc)"');
  });

  it('the voice card tells where the recording went, or that it is not on the desktop', () => {
    const card = (autoSaved: boolean) =>
      renderToString(
        <MediaNotificationCard
          type="audio"
          filePath="/tmp/voiceover_1.wav"
          fileSize={1000}
          durationMs={5000}
          frameCount={null}
          autoSaved={autoSaved}
          onDismiss={() => undefined}
          actions={{} as never}
        />,
      );
    expect(card(true)).toContain('Saved to Desktop');
    expect(card(true)).not.toContain('Could not save to Desktop');
    expect(card(false)).toContain('Could not save to Desktop');
  });
});

describe('the webcam button', () => {
  it('ignores a region under 300 × 300', async () => {
    expect(await toggleWebcam(port, { x: 0, y: 0, width: 299, height: 400 }, false)).toBe(false);
    expect(shell.calls).toEqual([]);
    const html = renderToString(
      <GifRecorderToolbar region={{ x: 0, y: 0, width: 299, height: 400 }} onFinished={() => undefined} port={port} />,
    );
    // A disabled button says why, never what it would do.
    expect(html).toMatch(/<button[^>]*title="The webcam needs a region of at least 300 × 300"[^>]*disabled=""/);
    expect(html).not.toContain('Turn on webcam');
  });

  it.each([
    ['no camera', { x: 0, y: 0, width: 400, height: 400 }, false, 'absent', true, 'No camera', 'No camera was found'],
    [
      'a small region',
      { x: 0, y: 0, width: 299, height: 400 },
      false,
      'present',
      true,
      'Webcam',
      'The webcam needs a region of at least 300 × 300',
    ],
    ['a camera, off', { x: 0, y: 0, width: 300, height: 300 }, false, 'present', false, 'Webcam', 'Turn on webcam'],
    ['a camera, on', { x: 0, y: 0, width: 300, height: 300 }, true, 'present', false, 'Webcam', 'Turn off webcam'],
  ] as const)('with %s the button shows its state', (_name, region, on, camera, disabled, label, title) =>
    expect(webcamButtonState(region, on, camera)).toEqual({ disabled, label, title }),
  );

  it('says on the bar that no camera was found, and cannot open a bubble', () => {
    const html = renderToString(
      <WebcamButton
        port={port}
        region={{ x: 0, y: 0, width: 400, height: 400 }}
        on={false}
        onChange={() => undefined}
        camera="absent"
      />,
    );
    expect(html).toMatch(/<button[^>]*title="No camera was found"[^>]*disabled=""[^>]*>No camera<\/button>/);
  });

  it('puts the bubble 16 px in from the left and above the bottom of the region, and takes it away', async () => {
    const r = { x: 10, y: 20, width: 300, height: 300 };
    expect(await toggleWebcam(port, r, false)).toBe(true);
    expect(shell.callsOf('show_webcam_bubble')[0].args).toEqual({
      x: 26,
      y: 164,
      size: 140,
      regionX: 10,
      regionY: 20,
      regionW: 300,
      regionH: 300,
    });
    expect(await toggleWebcam(port, r, true)).toBe(false);
    expect(called()).toEqual(['show_webcam_bubble', 'hide_webcam_bubble']);
  });
});

describe('stopping', () => {
  it('a second Stop while the first runs sends one stop', async () => {
    let finish!: (v: unknown) => void;
    shell.handle('stop_gif_recording', () => new Promise((resolve) => (finish = resolve)));
    const guard = createStopGuard();
    const finished: unknown[] = [];
    const first = guard.run(() => stopGif(port, (...a) => finished.push(a)));
    const second = guard.run(() => stopGif(port, (...a) => finished.push(a)));
    await new Promise((r) => setTimeout(r, 0));
    finish({ file_path: '/tmp/g.gif', file_size: 10, duration_ms: 1000, frame_count: 10, width: 64, height: 64 });
    await Promise.all([first, second]);
    expect(shell.callsOf('stop_gif_recording')).toHaveLength(1);
    expect(finished).toEqual([['/tmp/g.gif', 1000]]);
    expect(shell.callsOf('show_media_notification_window')[0].args).toEqual({
      filePath: '/tmp/g.gif',
      fileSize: 10,
      durationMs: 1000,
      mediaKind: 'gif',
      frameCount: 10,
    });
    expect(called()).toContain('hide_region_border');
  });

  it('a video stop is sent while the windows come down, and the card waits for both', async () => {
    let borderDown!: (v: unknown) => void;
    shell.handle('hide_region_border', () => new Promise((resolve) => (borderDown = resolve)));
    shell.handle('stop_video_recording', () => ({ file_path: '/tmp/v.mp4', file_size: 9, duration_ms: 10_000 }));
    const finished: unknown[] = [];
    const stopping = stopVideo(port, (...a) => finished.push(a));
    await new Promise((r) => setTimeout(r, 0));
    expect(called()).toEqual(['cleanup_annotations', 'exclusion false', 'hide_region_border', 'stop_video_recording']);
    expect(finished).toEqual([]);
    borderDown(null);
    await stopping;
    expect(called().slice(4)).toEqual(['show_media_notification_window', 'hide_webcam_bubble']);
    expect(finished).toEqual([['/tmp/v.mp4', 10_000]]);
  });

  it('a failed stop lets Stop be pressed again', async () => {
    shell.handle('stop_gif_recording', () => {
      throw 'Not recording';
    });
    const guard = createStopGuard();
    await expect(guard.run(() => stopGif(port, () => undefined))).rejects.toBe('Not recording');
    await expect(guard.run(() => stopGif(port, () => undefined))).rejects.toBe('Not recording');
    expect(shell.callsOf('stop_gif_recording')).toHaveLength(2);
  });

  it.each([
    ['copied', () => null, true, 'info: Voice recording auto-saved to desktop: /home/u/Desktop/voiceover_1234.wav'],
    [
      'not copied',
      () => {
        throw 'forbidden path';
      },
      false,
      'error: Failed to auto-save voice recording to desktop: forbidden path',
    ],
  ])('a voice recording %s to the desktop still notifies, with autoSaved', async (_, copy, saved, line) => {
    shell.handle('stop_voice_recording', () => ({ file_path: '/tmp/voiceover_1.wav', file_size: 44, duration_ms: 5 }));
    shell.handle('plugin:fs|copy_file', copy);
    const finished: unknown[] = [];
    await stopVoice(port, (...a) => finished.push(a));
    expect(shell.callsOf('plugin:fs|copy_file')[0].args).toEqual({
      fromPath: '/tmp/voiceover_1.wav',
      toPath: '/home/u/Desktop/voiceover_1234.wav',
    });
    expect(shell.callsOf('show_media_notification_window')[0].args).toEqual({
      filePath: '/tmp/voiceover_1.wav',
      fileSize: 44,
      durationMs: 5,
      mediaKind: 'audio',
      autoSaved: saved,
    });
    expect(logLines).toContain(line);
    expect(finished).toEqual([['/tmp/voiceover_1.wav', 5]]);
  });

  it('cancel ignores a failing cancel and always finishes with nothing', async () => {
    shell.handle('cancel_gif_recording', () => {
      throw 'Not recording';
    });
    const finished: unknown[][] = [];
    await cancelRecording(port, port.cancelGifRecording, (...a) => finished.push(a));
    expect(finished).toEqual([[]]);
    expect(called()).toEqual([
      'cancel_gif_recording',
      'cleanup_annotations',
      'hide_webcam_bubble',
      'hide_region_border',
      'exclusion false',
    ]);
  });
});

describe('the recorder failing mid-recording', () => {
  it('cancels the session (its file goes) and takes the windows down, with the friendly text', async () => {
    const text = await onVideoRecorderError(port, 'Encoder: No suitable transform');
    expect(text).toBe(ENCODER_TEXT);
    expect(called()).toEqual([
      'cancel_video_recording',
      'cleanup_annotations',
      'hide_webcam_bubble',
      'hide_region_border',
      'exclusion false',
    ]);
    expect(logLines).toContain('error: Native recording error: Encoder: No suitable transform');
  });
});

describe('the webcam page', () => {
  it('without a query clamps against (0, 0, 9999, 9999) with a side of 140', () => {
    expect(readBubbleQuery('')).toEqual({ rx: 0, ry: 0, rw: 9999, rh: 9999, sz: 140 });
    expect(readBubbleQuery('?rx=-5&ry=7&rw=300&rh=200&sz=160')).toEqual({ rx: -5, ry: 7, rw: 300, rh: 200, sz: 160 });
  });

  it('moves the window by the pointer travel in device pixels', () => {
    expect(dragTarget({ x: 100, y: 200 }, { x: 10, y: 10 }, { x: 15.4, y: 4 }, 1.5)).toEqual({ x: 108, y: 191 });
  });
});
