export { GifRecorderToolbar } from './GifRecorderToolbar';
export { VideoRecorderToolbar } from './VideoRecorderToolbar';
export { VoiceRecorderToolbar } from './VoiceRecorderToolbar';
export { type VideoSettings } from './sequences';
export { RegionModeToolbar } from './RegionModeToolbar';
// The editor's export menu for a recording open in the annotator.
export { exportAnnotatedRecording, saveOriginalRecording } from './exportActions';
export type { ItemTiming } from './timing';
export { isGifPath } from './video-frame';
