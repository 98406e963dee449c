// The frozen screens of pending GIF and video region picks, set and cleared by window events.
import { useEffect, useState } from 'react';
import { PICK_EVENTS, type CaptureImage } from '../modes';

export function usePendingRegionPicks(isGifRecording: boolean, isVideoRecording: boolean) {
  const [video, setVideo] = useState<CaptureImage | null>(null);
  const [gif, setGif] = useState<CaptureImage | null>(null);

  useEffect(() => {
    const pairs = [
      [PICK_EVENTS.video.start, (e: Event) => setVideo((e as CustomEvent<CaptureImage>).detail)],
      [PICK_EVENTS.video.cancelled, () => setVideo(null)],
      [PICK_EVENTS.gif.start, (e: Event) => setGif((e as CustomEvent<CaptureImage>).detail)],
      [PICK_EVENTS.gif.cancelled, () => setGif(null)],
    ] as const;
    pairs.forEach(([name, fn]) => window.addEventListener(name, fn));
    return () => pairs.forEach(([name, fn]) => window.removeEventListener(name, fn));
  }, []);

  // A recording that started with its region ends the pick.
  useEffect(() => {
    if (isGifRecording) setGif(null);
  }, [isGifRecording]);
  useEffect(() => {
    if (isVideoRecording) setVideo(null);
  }, [isVideoRecording]);

  return { video, gif, clearVideo: () => setVideo(null), clearGif: () => setGif(null) };
}

export interface PickedRegion {
  x: number;
  y: number;
  width: number;
  height: number;
}

/** What a confirmed pick tells the capture flow: the region in frozen-image pixels and that image's size. */
export function regionConfirmedDetail(region: PickedRegion, image: CaptureImage, settings?: unknown) {
  return {
    ...region,
    ...(settings === undefined ? {} : { settings }),
    captureWidth: image.width,
    captureHeight: image.height,
  };
}
