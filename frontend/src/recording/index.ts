export { GifRecorderToolbar } from './GifRecorderToolbar';
export { VideoRecorderToolbar } from './VideoRecorderToolbar';
export { VoiceRecorderToolbar } from './VoiceRecorderToolbar';
export { type VideoSettings } from './sequences';
export { RegionModeToolbar } from './RegionModeToolbar';
