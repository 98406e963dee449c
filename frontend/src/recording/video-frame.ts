// Frames of a recording as images: the first frame of a video, the frames of a GIF, and the time
// texts the timeline shows.

export interface GifFrames {
  /** One PNG data URL per frame. */
  dataUrls: string[];
  /** Start of each frame in seconds, ascending, the first 0. */
  frameStarts: number[];
  width: number;
  height: number;
  /** Seconds. */
  duration: number;
}

interface FirstVideoFrame {
  dataUrl: string;
  width: number;
  height: number;
  /** Seconds; 0 when the file does not say. */
  duration: number;
}

const NO_CONTEXT = 'Could not get canvas context';
/** A frame that carries no duration shows this long, in microseconds. */
const DEFAULT_GIF_FRAME_US = 100_000;
const STILL_GIF_SECONDS = 3;

export function isGifPath(path: string): boolean {
  return path.toLowerCase().endsWith('.gif');
}

/** PNG of the element's current frame at its natural size. */
function captureVideoFrame(video: HTMLVideoElement): string {
  return captureImageFrame(video, video.videoWidth, video.videoHeight);
}

/**
 * A copy of the element's current frame that outlives its next seek: an image bitmap where the
 * page makes one from a video, else a canvas of its own.
 */
export async function copyVideoFrame(video: CanvasImageSource & { videoWidth: number; videoHeight: number }) {
  if (typeof createImageBitmap === 'function') {
    try {
      return await createImageBitmap(video);
    } catch {
      // Drawn by hand below.
    }
  }
  const canvas = document.createElement('canvas');
  canvas.width = video.videoWidth;
  canvas.height = video.videoHeight;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(NO_CONTEXT);
  ctx.drawImage(video, 0, 0);
  return canvas;
}

/** PNG data URL of a decoded frame at its size. */
export function framePng(frame: CanvasImageSource, width: number, height: number): string {
  return captureImageFrame(frame, width, height);
}

function captureImageFrame(source: CanvasImageSource, width: number, height: number): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext('2d');
  if (!ctx) throw new Error(NO_CONTEXT);
  ctx.drawImage(source, 0, 0, width, height);
  return canvas.toDataURL('image/png');
}

/** A detached, muted, inline video element that may be read back (the server allows the app's origin). */
export function detachedVideo(url: string): HTMLVideoElement {
  const video = document.createElement('video');
  video.crossOrigin = 'anonymous';
  video.muted = true;
  video.playsInline = true;
  video.preload = 'auto';
  video.src = url;
  return video;
}

function waitForEvent(target: EventTarget, event: string, failure: string): Promise<void> {
  return new Promise((resolve, reject) => {
    const done = () => {
      target.removeEventListener(event, done);
      target.removeEventListener('error', failed);
      resolve();
    };
    const failed = () => {
      target.removeEventListener(event, done);
      target.removeEventListener('error', failed);
      reject(new Error(failure));
    };
    target.addEventListener(event, done);
    target.addEventListener('error', failed);
  });
}

export async function loadFirstVideoFrame(url: string): Promise<FirstVideoFrame> {
  const video = detachedVideo(url);
  try {
    await waitForEvent(video, 'loadeddata', 'Video failed to load');
    if (video.readyState < 2) await waitForEvent(video, 'canplay', 'Video failed to load');
    const duration = Number.isFinite(video.duration) ? video.duration : 0;
    return { dataUrl: captureVideoFrame(video), width: video.videoWidth, height: video.videoHeight, duration };
  } finally {
    video.removeAttribute('src');
    video.load();
  }
}

/** The part of the page's image decoder the GIF reader uses. */
export interface FrameDecoder {
  tracks: { ready: Promise<unknown>; selectedTrack: { frameCount: number } | null };
  decode(options: { frameIndex: number }): Promise<{
    image: { displayWidth: number; displayHeight: number; duration: number | null; close(): void };
  }>;
  close(): void;
}

/**
 * Every frame of a decoder as a PNG with its start time; null without a track. `render` turns a
 * decoded frame into a data URL.
 */
export async function decodeGifFrames(
  decoder: FrameDecoder,
  render: (frame: unknown, width: number, height: number) => string,
): Promise<GifFrames | null> {
  await decoder.decode({ frameIndex: 0 }).then(({ image }) => image.close());
  await decoder.tracks.ready;
  const track = decoder.tracks.selectedTrack;
  if (!track) return null;
  const dataUrls: string[] = [];
  const frameStarts: number[] = [];
  let width = 0;
  let height = 0;
  let time = 0;
  for (let index = 0; index < track.frameCount; index++) {
    const { image } = await decoder.decode({ frameIndex: index });
    try {
      width = image.displayWidth;
      height = image.displayHeight;
      frameStarts.push(time);
      dataUrls.push(render(image, width, height));
      time += (image.duration || DEFAULT_GIF_FRAME_US) / 1_000_000;
    } finally {
      image.close();
    }
  }
  return { dataUrls, frameStarts, width, height, duration: Math.max(time, 0.1) };
}

interface DecoderConstructor {
  new (init: { data: ArrayBuffer; type: string }): FrameDecoder;
  isTypeSupported(type: string): Promise<boolean>;
}

async function decodeWithPage(url: string): Promise<GifFrames | null> {
  const Decoder = (globalThis as { ImageDecoder?: DecoderConstructor }).ImageDecoder;
  if (!Decoder || !(await Decoder.isTypeSupported('image/gif'))) return null;
  try {
    const data = await (await fetch(url)).arrayBuffer();
    const decoder = new Decoder({ data, type: 'image/gif' });
    try {
      return await decodeGifFrames(decoder, (frame, w, h) => captureImageFrame(frame as CanvasImageSource, w, h));
    } finally {
      decoder.close();
    }
  } catch {
    return null;
  }
}

/** One still standing for the whole GIF: the recorded length, else 3 s. */
export function stillGifFrames(dataUrl: string, width: number, height: number, durationMs?: number): GifFrames {
  const duration = durationMs !== undefined && durationMs > 0 ? durationMs / 1000 : STILL_GIF_SECONDS;
  return { dataUrls: [dataUrl], frameStarts: [0], width, height, duration };
}

export async function loadGifFrames(url: string, durationMs?: number): Promise<GifFrames> {
  const decoded = await decodeWithPage(url);
  if (decoded && decoded.dataUrls.length > 1) return decoded;
  const image = new Image();
  image.crossOrigin = 'anonymous';
  image.src = url;
  try {
    await image.decode();
  } catch {
    throw new Error('Failed to load GIF');
  }
  const { naturalWidth: w, naturalHeight: h } = image;
  return stillGifFrames(captureImageFrame(image, w, h), w, h, durationMs);
}

/** The last frame starting at or before t; 0 when none does. */
export function gifTimeToFrameIndex(frameStarts: readonly number[], t: number): number {
  let found = 0;
  for (let i = 0; i < frameStarts.length; i++) {
    if (frameStarts[i] <= t) found = i;
    else break;
  }
  return found;
}

/** "1:15" for 75.9 s. */
export function formatVideoTime(seconds: number): string {
  const whole = Math.max(0, Math.floor(Number.isFinite(seconds) ? seconds : 0));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, '0')}`;
}
