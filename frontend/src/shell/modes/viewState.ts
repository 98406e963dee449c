// What the main window shows, derived from the capture flow: pending region picks and running
// recordings and selections come before the mode.

import type { AppMode } from '../../capture/flow';

export type { AppMode };

export type ViewState =
  | 'video-selection'
  | 'gif-selection'
  | 'gif-recording'
  | 'video-recording'
  | 'voice-recording'
  | 'quick-capture-overlay'
  | 'selection-overlay'
  | 'capturing-blank'
  | 'scroll-capturing'
  | AppMode;

export interface ViewInputs {
  hasVideoSelection: boolean;
  hasGifSelection: boolean;
  isGifRecording: boolean;
  hasGifRegion: boolean;
  isVideoRecording: boolean;
  hasVideoRegion: boolean;
  isVoiceRecording: boolean;
  isSelecting: boolean;
  hasSelectionData: boolean;
  isQuickCapture: boolean;
  isCapturing: boolean;
  isScrollCapturing: boolean;
  appMode: AppMode;
}

export function viewState(s: ViewInputs): ViewState {
  if (s.hasVideoSelection) return 'video-selection';
  if (s.hasGifSelection) return 'gif-selection';
  if (s.isGifRecording && s.hasGifRegion) return 'gif-recording';
  if (s.isVideoRecording && s.hasVideoRegion) return 'video-recording';
  if (s.isVoiceRecording) return 'voice-recording';
  if (s.isSelecting && s.hasSelectionData) return s.isQuickCapture ? 'quick-capture-overlay' : 'selection-overlay';
  if (s.isCapturing && !s.isSelecting) return 'capturing-blank';
  if (s.isScrollCapturing) return 'scroll-capturing';
  return s.appMode;
}
