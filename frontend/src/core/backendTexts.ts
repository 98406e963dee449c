// Texts and answer fields the back end uses where it refuses or reports a partial result. Pages
// that turn an error into a friendly message match against these (a text with a number in it is
// given by the part before the number). `tests/app/backend_texts_test.cpp` holds them equal to
// what the back end sends.

/** Fields of recorder answers. */
export const ANSWER_FIELDS = {
  /** Video: why a recording has no microphone sound although one was asked for. */
  audioError: 'audio_error',
  /** Voice: the recording stopped at its size limit. */
  sizeLimitReached: 'size_limit_reached',
} as const;

/** Refusals the recorders, captures and exports answer with. */
export const BACKEND_TEXTS = {
  scrollingCaptureRunning: 'A scrolling capture is already running',
  regionEmpty: 'Region is empty',
  alreadyRecording: 'Already recording',
  notRecording: 'Not recording',
  recordingCancelled: 'Recording cancelled',
  noFramesCaptured: 'No frames captured',
  regionOutsideScreen: 'The recording region lies outside the screen',
  regionLargerThanScreen: ' is larger than the screen (',
  regionTooSmall: 'Region too small for video recording (minimum 64×64 pixels).',
  regionLeftOrAbove: 'The recording region must start inside the primary monitor (x and y from 0).',
  videoFpsTooHigh: 'The frame rate may be at most 60 FPS',
  gifFpsOutOfRange: 'The frame rate must be between 1 and 60 FPS',
  exportInProgress: 'An annotated export is already in progress',
  exportPathRefused: 'The export may only be written to a file chosen in the save dialog: ',
  exportTooManyChannels: "The export's sound may have at most 8 channels, not ",
  exportBadSampleRate: "The export's sound rate must be between 8000 and 96000 Hz, not ",
  imageTooLargeToExport: 'Image is too large to export (at most 67,108,864 pixels)',
  requestBodyTooLarge: 'The request body is larger than ',
  streamBodyRefused: 'Stream bodies cannot be sent to commands: send an ArrayBuffer or a string',
  ocrJpegTruncated: 'Failed to prepare OCR image: the JPEG data ends before the image does',
} as const;
