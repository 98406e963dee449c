// Pieces every drawing surface's canvas needs besides its controller: the device pixel ratio it
// is drawn at, the render engine's caches of items that are gone, and a decoded image.
import { useEffect, useRef, useState } from 'react';
import { canvasRenderer } from '../renderer';
import type { ItemStoreState } from '../store';

const pixelRatio = () => (typeof window !== 'undefined' && window.devicePixelRatio) || 1;

/**
 * The window's device pixel ratio, read again on every resize (a window moved to a screen of
 * another ratio is told by one); `onResize` runs first.
 */
export function usePixelRatio(onResize: () => void): number {
  const [dpr, setDpr] = useState(pixelRatio);
  const latest = useRef(onResize);
  latest.current = onResize;
  useEffect(() => {
    const resized = () => {
      latest.current();
      setDpr(pixelRatio());
    };
    window.addEventListener('resize', resized);
    return () => window.removeEventListener('resize', resized);
  }, []);
  return dpr;
}

type CacheKind = 'path' | 'shape' | 'image';

/** Drops the engine's caches of items that left their lists: stroke paths, shape bitmaps, images. */
export function useItemCacheRelease(state: ItemStoreState, imageCache: Map<string, HTMLImageElement>): void {
  const known = useRef(new Map<string, CacheKind>());
  const { penStrokes, shapes, whiteboardImages } = state;
  useEffect(() => {
    const now = new Map<string, CacheKind>();
    for (const s of penStrokes) now.set(s.id, 'path');
    for (const s of shapes) now.set(s.id, 'shape');
    for (const s of whiteboardImages) now.set(s.id, 'image');
    for (const [id, kind] of known.current) {
      if (now.has(id)) continue;
      if (kind === 'path') canvasRenderer.invalidatePath(id);
      else if (kind === 'shape') canvasRenderer.invalidateShape(id);
      else {
        canvasRenderer.releaseImage(id);
        imageCache.delete(id);
      }
    }
    known.current = now;
  }, [penStrokes, shapes, whiteboardImages, imageCache]);
}

/** The image a data URL holds once decoded; null before that, without a URL and when it fails. */
export function useDecodedImage(dataUrl: string | null): HTMLImageElement | null {
  const [image, setImage] = useState<{ url: string; img: HTMLImageElement } | null>(null);
  useEffect(() => {
    if (!dataUrl) return;
    let live = true;
    const img = new Image();
    img.onload = () => live && setImage({ url: dataUrl, img });
    img.onerror = () => console.error('Screenshot could not be decoded:', dataUrl.slice(0, 32));
    img.src = dataUrl;
    return () => {
      live = false;
    };
  }, [dataUrl]);
  return image && image.url === dataUrl ? image.img : null;
}
