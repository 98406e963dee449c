import { afterEach, describe, expect, it } from 'vitest';
import { arrow, box, image, line, pen } from '../../engine/store/testing';
import type { CommandCall } from '../../core/commands';
import { setShellTransport } from '../../core/transport';
import { createRecorderHandOff, type HandOffDeps } from './recorderHandOff';
import { testWindow } from '../../shell/modes/testing';
import type { FlowFields } from './flowState';
import { shellWindow } from '../../shell/modes/windowPort';

afterEach(() => setShellTransport(null));

const LAUNCHER = [
  'hide',
  'unmaximize',
  'set_size 630x122',
  'center',
  'set_resizable false',
  'set_min_size 630x122',
  'set_decorations false',
  'set_always_on_top false',
];

const TEN = { x: 0, y: 0, width: 10, height: 10 };
const SIXTY_FOUR = { x: 0, y: 0, width: 64, height: 64 };

function handOff(initial: Partial<FlowFields> = {}, over: Partial<HandOffDeps> = {}) {
  const w = testWindow(initial);
  const logged: string[] = [];
  const failures: string[] = [];
  const h = createRecorderHandOff({
    flow: w.flow,
    modes: w.modes,
    window: shellWindow,
    call: (async (command: string, args?: Record<string, unknown>) => {
      w.invoked.push(args ? `${command} ${JSON.stringify(args)}` : command);
      return w.shell.invoke(command, args);
    }) as CommandCall,
    wait: async (ms) => void w.log.push(`wait ${ms}`),
    log: (scope, level, message) => void logged.push(`${scope} ${level} ${message}`),
    recordingSource: async (path) => `http://127.0.0.1:9/t/${path}`,
    loadFirstFrame: async () => ({ dataUrl: 'data:image/png;base64,Zg==', width: 320, height: 240 }),
    now: () => 42,
    showFailure: (m) => void failures.push(m),
    ...over,
  });
  return { ...w, h, logged, failures };
}

describe('the window around the recorders', () => {
  it('the voice recorder: a 460 × 64 bar, centred, on top, then shown', async () => {
    const w = handOff();
    await w.h.captureVoiceover();
    expect(w.flow.get().isVoiceRecording).toBe(true);
    expect(w.log).toEqual([
      'set_decorations false',
      'set_resizable false',
      'set_size 460x64',
      'center',
      'set_always_on_top true',
      'wait 60',
      'show',
      'set_focus',
    ]);
    w.log.length = 0;
    await w.h.endVoiceRecording();
    expect(w.flow.get()).toMatchObject({ isVoiceRecording: false, appMode: 'compact' });
    expect(w.log).toEqual([...LAUNCHER, 'wait 60', 'show', 'set_focus']);
  });

  it.each([
    ['a GIF recording', { activity: { kind: 'recording', recorder: 'gif', region: TEN } }],
    ['a video recording', { activity: { kind: 'recording', recorder: 'video', region: TEN, settings: null } }],
    ['a voice recording', { activity: { kind: 'voice' } }],
  ] as [string, Partial<FlowFields>][])('no voice recorder during %s', async (_, busy) => {
    const w = handOff(busy);
    await w.h.captureVoiceover();
    expect(w.log).toEqual([]);
  });

  it.each([
    ['GIF', 'endGifRecording', { activity: { kind: 'recording', recorder: 'gif', region: TEN } }],
    [
      'video',
      'endVideoRecording',
      { activity: { kind: 'recording', recorder: 'video', region: SIXTY_FOUR, settings: { fps: 30 } } },
    ],
  ] as const)('a %s recording ended without a file returns to the 630 × 122 launcher', async (_, end, state) => {
    const w = handOff(state);
    await w.h[end]();
    expect(w.log).toEqual([...LAUNCHER, 'wait 60', 'show', 'set_focus']);
    expect(w.flow.get()).toMatchObject({
      isGifRecording: false,
      gifRegion: null,
      isVideoRecording: false,
      videoRegion: null,
      videoSettings: null,
      appMode: 'compact',
    });
  });

  it('a GIF ended with its file opens in the editor for annotation, with its frames and length', async () => {
    const loaded: unknown[] = [];
    const w = handOff(
      { activity: { kind: 'recording', recorder: 'gif', region: TEN }, whiteboardCopied: true },
      {
        loadFirstFrame: async (src, isGif, ms) => {
          loaded.push([src, isGif, ms]);
          return { dataUrl: 'data:image/png;base64,Zg==', width: 320, height: 240 };
        },
      },
    );
    await w.h.endGifRecording('/tmp/gif_record_1.GIF', 1500);
    expect(loaded).toEqual([['http://127.0.0.1:9/t//tmp/gif_record_1.GIF', true, 1500]]);
    expect(w.flow.get()).toMatchObject({
      appMode: 'editor',
      isVideoAnnotating: true,
      isGifRecording: false,
      gifRegion: null,
      whiteboardCopied: false,
      videoAnnotationFilePath: '/tmp/gif_record_1.GIF',
      videoAnnotationDurationMs: 1500,
      screenshot: { width: 320, height: 240, captureId: 'video-42', dataUrl: 'data:image/png;base64,Zg==' },
    });
    expect(w.log).toContain('maximize_to_work_area');
  });

  it('a recording that cannot be opened returns to the launcher and says why in a notice and the log', async () => {
    const w = handOff(
      { activity: { kind: 'recording', recorder: 'video', region: SIXTY_FOUR, settings: null } },
      {
        loadFirstFrame: async () => {
          throw new Error('decode failed');
        },
      },
    );
    await w.h.endVideoRecording('/tmp/recording_1.mp4', 3000);
    expect(w.flow.get()).toMatchObject({
      appMode: 'compact',
      isVideoAnnotating: false,
      isLoadingVideoAnnotation: false,
      videoAnnotationFilePath: null,
      isVideoRecording: false,
    });
    expect(
      w.logged.some((l) =>
        l.startsWith('capture.video error Failed to open video for annotation: Error: decode failed'),
      ),
    ).toBe(true);
    expect(w.failures).toEqual(['Failed to open video for annotation']);
  });
});

describe('seeding the whiteboard from the editor', () => {
  it('scales the capture and its items into 1200 × 900, keeps connectors attached and carries attachments', async () => {
    const w = testWindow({
      appMode: 'editor',
      screenshot: {
        dataUrl: 'data:image/png;base64,AAAA',
        originalDataUrl: 'data:image/png;base64,AAAA',
        width: 2400,
        height: 1800,
        timestamp: 1,
        captureId: 'capture-1-abc',
      },
    });
    const ed = w.stores.editor;
    const a = ed.addShape(box(200, 200, 400, 200));
    const b = ed.addShape(box(1400, 200, 400, 200));
    ed.addArrowStroke(arrow({ startX: 600, startY: 300, endX: 1400, endY: 300, sourceShapeId: a, targetShapeId: b }));
    ed.addScreenshotImage({ ...image(), type: 'screenshot-image', x: 800, y: 800, width: 200, height: 100 });
    // Drawn moved by (100, 50) and doubled: the whiteboard shows it where the editor did.
    ed.addLineStroke({ ...line(), startX: 0, startY: 0, endX: 50, endY: 0, x: 100, y: 50, scaleX: 2, scaleY: 2 });
    ed.addPenStroke({ ...pen(8), x: 10, y: 20 });
    await w.modes.switchToWhiteboardMode();

    const board = w.stores.whiteboard.getState();
    expect(board.whiteboardImages[0]).toMatchObject({ x: -600, y: -450, width: 1200, height: 900 });
    const [na, nb] = board.shapes;
    expect(na).toMatchObject({ x: -500, y: -350, width: 200, height: 100 });
    expect(board.arrowStrokes[0]).toMatchObject({ sourceShapeId: na.id, targetShapeId: nb.id });
    expect([na.id, nb.id]).not.toContain(a);
    expect(board.whiteboardImages[1]).toMatchObject({ type: 'image', x: -200, y: -50, width: 100, height: 50 });
    expect(board.lineStrokes[0]).toMatchObject({ startX: -550, startY: -425, endX: -500, endY: -425, width: 4 });
    expect(board.lineStrokes[0].scaleX).toBeUndefined();
    expect(board.penStrokes[0].points[1]).toMatchObject({ x: -590, y: -435 });
  });
});
