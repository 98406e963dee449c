// Hosts a recording in the editor: the hidden video (or the GIF's frames), the timing of every
// item the store holds, the frame shown while paused, and the timeline.
import { useEffect, useMemo, useRef, type CSSProperties, type ReactNode } from 'react';
import { mediaUrl } from '../core';
import { EDITOR_LIST_KEYS } from '../engine/kinds';
import { useShapes } from '../engine/store';
import { ItemVisibility } from '../engine/surface';
import { isTimingVisibleAt, type ItemTiming } from './timing';
import { captureVideoFrame, gifTimeToFrameIndex, isGifPath, loadGifFrames } from './video-frame';
import { useVideoAnnotation, VideoAnnotationProvider } from './VideoAnnotationProvider';
import { VideoAnnotationTimeline } from './VideoAnnotationTimeline';

interface VideoAnnotatorProps {
  filePath: string;
  durationMs: number | null;
  /** Called whenever the timings or the rate change; the export reads them from there. */
  onExportMeta(timings: ReadonlyMap<string, ItemTiming>, fps: number): void;
  /** The frame at the current time while paused, to stand as the editor's image. */
  onFrame(dataUrl: string, width: number, height: number): void;
  onExportFrame(): void;
  /** How the playing video's canvas sits where the editor's image was. */
  stageStyle?: CSSProperties;
  children?: ReactNode;
}

function AnnotatorBody({
  filePath,
  durationMs,
  onExportMeta,
  onFrame,
  onExportFrame,
  stageStyle,
  children,
}: VideoAnnotatorProps) {
  const video = useVideoAnnotation();
  const store = useShapes();
  const callbacks = useRef({ onExportMeta, onFrame });
  callbacks.current = { onExportMeta, onFrame };

  // Load the recording through the loopback media address.
  const { mediaKind, setGifFrames, videoRef } = video;
  useEffect(() => {
    let gone = false;
    void mediaUrl(filePath)
      .then(async (url) => {
        if (mediaKind === 'gif') {
          const frames = await loadGifFrames(url, durationMs ?? undefined);
          if (!gone) setGifFrames(frames);
        } else if (videoRef.current && !gone) {
          videoRef.current.src = url;
          videoRef.current.load();
        }
      })
      .catch((error: unknown) => console.error(error instanceof Error ? error.message : error));
    return () => {
      gone = true;
    };
  }, [filePath, durationMs, mediaKind, setGifFrames, videoRef]);

  useEffect(() => callbacks.current.onExportMeta(video.timings, video.fps), [video.timings, video.fps]);

  // Every item gets a timing when its id first appears; ids that leave the store lose theirs.
  const ids = EDITOR_LIST_KEYS.flatMap((key): readonly { id: string }[] => store[key]).map((item) => item.id);
  const idKey = ids.join('\u0000');
  const { registerTiming, removeTiming, timings } = video;
  useEffect(() => {
    const present = new Set(ids);
    ids.forEach((id) => registerTiming(id));
    for (const id of timings.keys()) if (!present.has(id)) removeTiming(id);
    // `ids` is read through its key so that a new list with the same ids does nothing.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [idKey, registerTiming, removeTiming, timings]);

  // A GIF's frame at the current time is the editor's image, playing or not.
  const { isPlaying, currentTime, gifFrames } = video;
  // A new rule whenever the time or the timings move, so the canvas draws again.
  const shown = useMemo(() => (id: string) => isTimingVisibleAt(timings.get(id), currentTime), [timings, currentTime]);
  const gifIndex = gifFrames ? gifTimeToFrameIndex(gifFrames.frameStarts, currentTime) : -1;
  useEffect(() => {
    if (gifFrames && gifIndex >= 0) {
      callbacks.current.onFrame(gifFrames.dataUrls[gifIndex], gifFrames.width, gifFrames.height);
    }
  }, [gifFrames, gifIndex]);

  // A paused video's frame at the current time is the editor's image; while it plays, it paints
  // itself into the stage canvas.
  useEffect(() => {
    if (isPlaying || mediaKind !== 'video') return;
    const element = videoRef.current;
    if (!element) return;
    const show = () => {
      if (element.videoWidth && element.readyState >= 2) {
        callbacks.current.onFrame(captureVideoFrame(element), element.videoWidth, element.videoHeight);
      }
    };
    if (!element.seeking) show();
    element.addEventListener('seeked', show);
    element.addEventListener('loadeddata', show);
    return () => {
      element.removeEventListener('seeked', show);
      element.removeEventListener('loadeddata', show);
    };
  }, [isPlaying, currentTime, mediaKind, videoRef]);

  // While playing, the video paints itself into the canvas the editor lays over its image.
  const { videoCanvasRef } = video;
  useEffect(() => {
    if (!isPlaying || mediaKind !== 'video') return;
    let frame = requestAnimationFrame(function paint() {
      const element = videoRef.current;
      const canvas = videoCanvasRef.current;
      const ctx = canvas?.getContext('2d');
      if (element && canvas && ctx && element.videoWidth) {
        if (canvas.width !== element.videoWidth) canvas.width = element.videoWidth;
        if (canvas.height !== element.videoHeight) canvas.height = element.videoHeight;
        ctx.drawImage(element, 0, 0);
      }
      frame = requestAnimationFrame(paint);
    });
    return () => cancelAnimationFrame(frame);
  }, [isPlaying, mediaKind, videoRef, videoCanvasRef]);

  return (
    <>
      {mediaKind === 'video' && (
        <video ref={videoRef} crossOrigin="anonymous" muted playsInline preload="auto" style={{ display: 'none' }} />
      )}
      {isPlaying && mediaKind === 'video' ? (
        <canvas ref={videoCanvasRef} style={stageStyle} />
      ) : (
        // The editor's canvas draws only the items timed to show at the current time.
        <ItemVisibility.Provider value={shown}>{children}</ItemVisibility.Provider>
      )}
      <VideoAnnotationTimeline onExportFrame={onExportFrame} />
    </>
  );
}

export function VideoAnnotator(props: VideoAnnotatorProps) {
  return (
    <VideoAnnotationProvider mediaKind={isGifPath(props.filePath) ? 'gif' : 'video'}>
      <AnnotatorBody {...props} />
    </VideoAnnotationProvider>
  );
}
