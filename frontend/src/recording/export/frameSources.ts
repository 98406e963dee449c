// Where an export the page paints takes a recording's pictures from: a seekable video element.
import { mediaUrl } from '../../core';
import { detachedVideo } from '../video-frame';

const SEEK_TIMEOUT_MS = 2000;

/** Where frames come from. */
export interface FrameSource {
  width: number;
  height: number;
  durationSec: number;
  /** Paints the frame at t scaled over the whole context. */
  paint(t: number, ctx: CanvasRenderingContext2D, width: number, height: number): Promise<void>;
  dispose(): void;
}

/** What a seek uses of a video element. */
interface SeekableVideo extends EventTarget {
  currentTime: number;
  readyState: number;
}

/**
 * Moves the element to t. A seek that does not finish in time is tried once more; a second
 * time-out fails, since painting would otherwise burn a wrong frame into the file.
 */
export async function seekVideo(video: SeekableVideo, t: number, timeoutMs = SEEK_TIMEOUT_MS): Promise<void> {
  // Setting the time the element already shows may raise no event at all.
  if (video.readyState >= 2 && Math.abs(video.currentTime - t) < 1e-6) return;
  for (let attempt = 0; attempt < 2; attempt++) {
    const seeked = await new Promise<boolean>((resolve) => {
      const done = (ok: boolean) => {
        clearTimeout(timer);
        video.removeEventListener('seeked', onSeeked);
        resolve(ok);
      };
      const onSeeked = () => done(true);
      const timer = setTimeout(() => done(false), timeoutMs);
      video.addEventListener('seeked', onSeeked);
      video.currentTime = t;
    });
    if (seeked) return;
  }
  throw new Error(`The recording could not be moved to ${t.toFixed(2)} s; the export was stopped.`);
}

/** A video recording's frames, seeking a detached element. */
export async function openVideoSource(path: string): Promise<FrameSource> {
  const video = detachedVideo(await mediaUrl(path));
  const dispose = () => {
    video.removeAttribute('src');
    video.load();
    video.remove();
  };
  try {
    await new Promise<void>((resolve, reject) => {
      video.addEventListener('loadeddata', () => resolve(), { once: true });
      video.addEventListener('error', () => reject(new Error('Video load failed')), { once: true });
    });
  } catch (error) {
    dispose();
    throw error;
  }
  const durationSec = video.duration;
  if (!video.videoWidth || !video.videoHeight || !durationSec || !Number.isFinite(durationSec)) {
    dispose();
    throw new Error('Could not read video dimensions or duration.');
  }
  return {
    width: video.videoWidth,
    height: video.videoHeight,
    durationSec,
    async paint(t, ctx, w, h) {
      await seekVideo(video, t);
      ctx.drawImage(video, 0, 0, w, h);
    },
    dispose,
  };
}

export function loadImage(url: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.crossOrigin = 'anonymous';
  image.src = url;
  return image.decode().then(() => image);
}

export function pageCanvas(width: number, height: number): HTMLCanvasElement {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  return canvas;
}
