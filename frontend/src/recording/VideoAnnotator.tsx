// Hosts a recording in the editor: the hidden video (or the GIF's frames), the timing of every
// item the store holds, the frame shown while paused, and the timeline.
// A paused video's frame reaches the screen as a decoded picture through the frame feed, from the
// frames read ahead when it is among them, else the nearest of them until the element's seek
// lands on it. The PNG the editor keeps as its image follows once the steps stop.
import { useEffect, useMemo, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { mediaUrl } from '../core';
import { EDITOR_LIST_KEYS } from '../engine/kinds';
import { useShapes } from '../engine/store';
import { ItemVisibility } from '../engine/surface';
import { isTimingVisibleAt, type ItemTiming } from './timing';
import type { FrameFeed } from './frameFeed';
import { createFrameReader, frameIndexAt, type FrameReader } from './frameReader';
import { copyVideoFrame, detachedVideo, framePng, gifTimeToFrameIndex, isGifPath, loadGifFrames } from './video-frame';
import { useVideoAnnotation, VideoAnnotationProvider } from './VideoAnnotationProvider';
import { VideoAnnotationTimeline } from './VideoAnnotationTimeline';

/** How long the steps must pause before the shown frame is encoded as the editor's image. */
const PNG_AFTER_MS = 300;

interface VideoAnnotatorProps {
  filePath: string;
  durationMs: number | null;
  /** Called whenever the timings or the rate change; the export reads them from there. */
  onExportMeta(timings: ReadonlyMap<string, ItemTiming>, fps: number): void;
  /** The frame at the current time while paused, to stand as the editor's image. */
  onFrame(dataUrl: string, width: number, height: number): void;
  onExportFrame(): void;
  /** Where a paused video's frame goes the moment it is decoded, ahead of `onFrame`'s PNG. */
  feed?: FrameFeed;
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
  feed,
  stageStyle,
  children,
}: VideoAnnotatorProps) {
  const video = useVideoAnnotation();
  const store = useShapes();
  const callbacks = useRef({ onExportMeta, onFrame });
  callbacks.current = { onExportMeta, onFrame };

  // Load the recording through the loopback media address; a video gets a second element that
  // reads the frames around the current one ahead.
  const { mediaKind, setGifFrames, videoRef, fps } = video;
  const readerRef = useRef<FrameReader | null>(null);
  const [readerReady, setReaderReady] = useState(0);
  useEffect(() => {
    let gone = false;
    let reader: FrameReader | null = null;
    void mediaUrl(filePath)
      .then(async (url) => {
        if (mediaKind === 'gif') {
          const frames = await loadGifFrames(url, durationMs ?? undefined);
          if (!gone) setGifFrames(frames);
        } else if (videoRef.current && !gone) {
          videoRef.current.src = url;
          videoRef.current.load();
          reader = createFrameReader({
            fps,
            video: detachedVideo(url),
            snapshot: (element) => copyVideoFrame(element as HTMLVideoElement),
          });
          readerRef.current = reader;
          setReaderReady((n) => n + 1);
        }
      })
      .catch((error: unknown) => console.error(error instanceof Error ? error.message : error));
    return () => {
      gone = true;
      reader?.dispose();
      if (readerRef.current === reader) readerRef.current = null;
    };
  }, [filePath, durationMs, mediaKind, setGifFrames, videoRef, fps]);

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

  // The editor's PNG of the frame shown, made once the steps pause: encoding a frame takes longer
  // than a step, and only export, crop and text recognition read it. Export makes it at once.
  const png = useRef<{ timer: ReturnType<typeof setTimeout>; make(): void } | null>(null);
  const flushPng = () => {
    const pending = png.current;
    if (!pending) return;
    clearTimeout(pending.timer);
    png.current = null;
    pending.make();
  };
  const pngLater = (image: CanvasImageSource, width: number, height: number) => {
    if (png.current) clearTimeout(png.current.timer);
    const make = () => callbacks.current.onFrame(framePng(image, width, height), width, height);
    png.current = { timer: setTimeout(flushPng, PNG_AFTER_MS), make };
  };
  useEffect(
    () => () => {
      if (png.current) clearTimeout(png.current.timer);
    },
    [],
  );

  const { duration } = video;
  useEffect(() => {
    if (duration > 0) readerRef.current?.setFrameCount(Math.ceil(duration * fps - 1e-3));
  }, [duration, fps, readerReady]);

  // A paused video's frame at the current time is what the editor shows: at once when it has been
  // read ahead (the nearest one meanwhile when not), exactly once the element's seek lands. While
  // it plays, it paints itself into the stage canvas.
  useEffect(() => {
    if (isPlaying || mediaKind !== 'video') return;
    const element = videoRef.current;
    if (!element) return;
    const reader = readerRef.current;
    const n = frameIndexAt(currentTime, fps);
    let gone = false;
    const exact = (image: CanvasImageSource, width: number, height: number) => {
      feed?.show({ image, width, height });
      if (feed) pngLater(image, width, height);
      else callbacks.current.onFrame(framePng(image, width, height), width, height);
    };
    const ahead = reader?.get(n);
    if (ahead && element.videoWidth) {
      performance.mark('annotator:frame-ahead');
      exact(ahead, element.videoWidth, element.videoHeight);
    } else {
      const near = reader?.nearest(n);
      if (near && element.videoWidth) {
        performance.mark('annotator:frame-near');
        feed?.show({ image: near.image, width: element.videoWidth, height: element.videoHeight });
      }
    }
    const landed = () => {
      if (ahead || element.seeking || !element.videoWidth || element.readyState < 2) return;
      const width = element.videoWidth;
      const height = element.videoHeight;
      if (!feed) {
        exact(element, width, height);
        return;
      }
      void copyVideoFrame(element).then((image) => {
        if (gone) return;
        performance.mark('annotator:frame-landed');
        reader?.put(n, image);
        exact(image, width, height);
      });
    };
    if (!element.seeking) landed();
    element.addEventListener('seeked', landed);
    element.addEventListener('loadeddata', landed);
    reader?.around(n);
    return () => {
      gone = true;
      element.removeEventListener('seeked', landed);
      element.removeEventListener('loadeddata', landed);
    };
    // The PNG's scheduling lives in refs.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [isPlaying, currentTime, mediaKind, videoRef, fps, feed, readerReady]);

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
      <VideoAnnotationTimeline
        onExportFrame={() => {
          flushPng();
          onExportFrame();
        }}
      />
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
