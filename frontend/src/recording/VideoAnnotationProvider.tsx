// The annotator's playback and timing state for the editor and its timeline.
import {
  createContext,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
  type RefObject,
} from 'react';
import { createPlaybackCore, sortedTimings, type MediaKind, type PlaybackCore, type TimingEntry } from './playback';
import type { ItemTiming } from './timing';
import type { GifFrames } from './video-frame';

interface VideoAnnotationValue {
  mediaKind: MediaKind;
  videoRef: RefObject<HTMLVideoElement | null>;
  videoCanvasRef: RefObject<HTMLCanvasElement | null>;
  gifFrames: GifFrames | null;
  duration: number;
  currentTime: number;
  isPlaying: boolean;
  isMuted: boolean;
  fps: number;
  seek(t: number): void;
  stepFrame(n: number): void;
  skipSeconds(s: number): void;
  togglePlay(): void;
  toggleMute(): void;
  pause(): void;
  defaultAnnotationDuration: number;
  setDefaultAnnotationDuration(s: number): void;
  timings: ReadonlyMap<string, ItemTiming>;
  registerTiming(id: string, start?: number, duration?: number): void;
  updateTiming(id: string, patch: Partial<ItemTiming>): void;
  removeTiming(id: string): void;
  getTiming(id: string): ItemTiming | undefined;
  isVisibleAtCurrentTime(id: string): boolean;
  timingList: TimingEntry[];
  setGifFrames(frames: GifFrames | null): void;
}

const VideoAnnotationContext = createContext<VideoAnnotationValue | null>(null);

interface VideoAnnotationProviderProps {
  children?: ReactNode;
  fps?: number;
  mediaKind?: MediaKind;
}

export function VideoAnnotationProvider({ children, fps = 30, mediaKind = 'video' }: VideoAnnotationProviderProps) {
  const videoRef = useRef<HTMLVideoElement | null>(null);
  const videoCanvasRef = useRef<HTMLCanvasElement | null>(null);
  // A different recording kind or rate is a different annotator: a fresh state.
  const core = useMemo<PlaybackCore>(() => createPlaybackCore({ mediaKind, fps }), [mediaKind, fps]);
  useEffect(() => () => core.dispose(), [core]);

  // The host mounts its hidden element after the provider; follow whichever element the ref holds.
  const [video, setVideo] = useState<HTMLVideoElement | null>(null);
  // Runs after every render on purpose: a ref change raises no event. The guard ends the chain.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useEffect(() => {
    if (videoRef.current !== video) setVideo(videoRef.current);
  });
  useEffect(() => (video && mediaKind === 'video' ? core.attachVideo(video) : undefined), [core, video, mediaKind]);

  const state = useSyncExternalStore(core.subscribe, core.get, core.get);
  const timingList = useMemo(() => sortedTimings(state.timings), [state.timings]);
  const value = useMemo<VideoAnnotationValue>(
    () => ({
      ...state,
      mediaKind,
      fps,
      videoRef,
      videoCanvasRef,
      timingList,
      seek: core.seek,
      stepFrame: core.stepFrame,
      skipSeconds: core.skipSeconds,
      togglePlay: core.togglePlay,
      toggleMute: core.toggleMute,
      pause: core.pause,
      setDefaultAnnotationDuration: core.setDefaultAnnotationDuration,
      registerTiming: core.registerTiming,
      updateTiming: core.updateTiming,
      removeTiming: core.removeTiming,
      getTiming: core.getTiming,
      isVisibleAtCurrentTime: core.isVisibleAtCurrentTime,
      setGifFrames: core.setGifFrames,
    }),
    [core, state, timingList, mediaKind, fps],
  );
  return <VideoAnnotationContext.Provider value={value}>{children}</VideoAnnotationContext.Provider>;
}

export function useVideoAnnotation(): VideoAnnotationValue {
  const value = useContext(VideoAnnotationContext);
  if (!value) throw new Error('useVideoAnnotation must be used within a VideoAnnotationProvider');
  return value;
}

export function useOptionalVideoAnnotation(): VideoAnnotationValue | null {
  return useContext(VideoAnnotationContext);
}
