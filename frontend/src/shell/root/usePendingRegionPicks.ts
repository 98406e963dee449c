// The frozen screens of pending GIF and video region picks, set and cleared by window events.
import { useEffect, useState } from 'react';
import { onWindowEvent } from '../../core/events';
import { PICK_EVENTS, type CaptureImage } from '../modes';

export function usePendingRegionPicks(isGifRecording: boolean, isVideoRecording: boolean) {
  const [video, setVideo] = useState<CaptureImage | null>(null);
  const [gif, setGif] = useState<CaptureImage | null>(null);

  useEffect(() => {
    const drops = [
      onWindowEvent(PICK_EVENTS.video.start, setVideo),
      onWindowEvent(PICK_EVENTS.video.cancelled, () => setVideo(null)),
      onWindowEvent(PICK_EVENTS.gif.start, setGif),
      onWindowEvent(PICK_EVENTS.gif.cancelled, () => setGif(null)),
    ];
    return () => drops.forEach((drop) => drop());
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
