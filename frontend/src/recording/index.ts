export { GifRecorderToolbar, type GifRecorderToolbarProps } from './GifRecorderToolbar';
export { VideoRecorderToolbar, type VideoRecorderToolbarProps } from './VideoRecorderToolbar';
export { VoiceRecorderToolbar, VOICE_BAR_WIDTH } from './VoiceRecorderToolbar';
export { friendlyVideoError, formatRecordingTime } from './format';
export * from './commands';
export { RECORDER_BAR_SIZE, type VideoSettings, type OnFinished } from './sequences';
export { RegionModeToolbar, type RegionModeToolbarProps } from './RegionModeToolbar';
export { loadFirstFrame } from './firstFrame';
