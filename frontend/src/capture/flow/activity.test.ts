import { describe, expect, it } from 'vitest';
import { activityFlags, canStart, type Activity, type CaptureRequest } from './activity';

const shown = { data: 'AAAA', width: 2, height: 2, mode: 'circle' as const };
const region = { x: 1, y: 2, width: 30, height: 40 };

const ACTIVITIES: Record<string, Activity> = {
  idle: { kind: 'idle' },
  claimed: { kind: 'claimed' },
  grabbing: { kind: 'grabbing' },
  preCapture: { kind: 'preCapture', mode: 'lasso', quick: false, veil: true },
  selecting: { kind: 'selecting', mode: 'circle', quick: false, veil: false, selection: shown },
  finishing: { kind: 'finishing', quick: true, selection: shown },
  scrolling: { kind: 'scrolling' },
  picking: { kind: 'picking', recorder: 'gif' },
  gifRecording: { kind: 'recording', recorder: 'gif', region },
  videoRecording: { kind: 'recording', recorder: 'video', region, settings: { fps: 30 } },
  voice: { kind: 'voice' },
  openingRecording: { kind: 'openingRecording' },
};

const REQUESTS: CaptureRequest[] = [
  'screen',
  'region',
  'trigger',
  'scrolling',
  'gif',
  'video',
  'voice',
  'eyedropper',
  'screenAnnotation',
];

// What may start, by activity: every request from idle; while a finished region's frozen screen
// waits for the editor, the paths that do not need that screen; nothing over a running capture,
// pick or recording (so a GIF never starts beside a video, nor a video beside a GIF).
const ALLOWED: Record<string, CaptureRequest[]> = {
  idle: REQUESTS,
  finishing: ['screen', 'trigger', 'video', 'voice', 'screenAnnotation'],
};

describe('canStart', () => {
  it.each(Object.keys(ACTIVITIES).flatMap((a) => REQUESTS.map((r) => [a, r] as const)))(
    'while %s, %s',
    (activity, request) => {
      expect(canStart(ACTIVITIES[activity], request)).toBe((ALLOWED[activity] ?? []).includes(request));
    },
  );
});

describe('the flags read from the activity', () => {
  it.each<[string, Partial<ReturnType<typeof activityFlags>>]>([
    ['idle', { captureRunning: false, isCapturing: false, isSelecting: false, selectionMode: 'rectangle' }],
    ['claimed', { captureRunning: true, isCapturing: false }],
    ['grabbing', { captureRunning: true, isCapturing: true, isSelecting: false }],
    ['preCapture', { captureRunning: true, isCapturing: true, isPreCapture: true, selectionMode: 'lasso' }],
    ['selecting', { isCapturing: true, isPreCapture: false, isSelecting: true, selectionData: shown }],
    [
      'finishing',
      { captureRunning: false, isCapturing: false, isSelecting: true, isQuickCapture: true, selectionMode: 'circle' },
    ],
    ['scrolling', { captureRunning: true, isScrollCapturing: true, isCapturing: false }],
    ['picking', { captureRunning: true, isGifRecording: false }],
    ['gifRecording', { captureRunning: false, isGifRecording: true, gifRegion: region, isVideoRecording: false }],
    [
      'videoRecording',
      {
        isVideoRecording: true,
        videoRegion: region,
        videoSettings: { fps: 30 },
        isGifRecording: false,
        gifRegion: null,
      },
    ],
    ['voice', { isVoiceRecording: true, captureRunning: false }],
    ['openingRecording', { isLoadingVideoAnnotation: true, isVideoRecording: false }],
  ])('%s', (activity, flags) => {
    expect(activityFlags(ACTIVITIES[activity])).toMatchObject(flags);
  });
});
