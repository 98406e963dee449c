// The screen under a magnifier's source rectangle, for the drawing surface: the overlay leaves
// captures while the region is grabbed, and captures run one after another, so that one
// capture's exclusion never overlaps another's.
import type { Rect } from '../../engine/model';
import type { CaptureZoomRegion, ZoomCapture } from '../../engine/surface';
import type { CaptureResult } from '../../core/commands';

export interface ZoomCaptureDeps {
  setExcluded(enabled: boolean): Promise<void>;
  captureRegion(rect: { x: number; y: number; width: number; height: number; fast: boolean }): Promise<CaptureResult>;
  decode(dataUrl: string): Promise<CanvasImageSource>;
  /** The overlay's physical screen origin. */
  origin: { x: number; y: number };
  pixelRatio(): number;
  log(message: string, data?: unknown): void;
}

export function createZoomCapture(deps: ZoomCaptureDeps): CaptureZoomRegion {
  let chain: Promise<unknown> = Promise.resolve();
  const once = async (r: Rect): Promise<ZoomCapture | null> => {
    const d = deps.pixelRatio() || 1;
    const rect = {
      x: deps.origin.x + Math.round(r.x * d),
      y: deps.origin.y + Math.round(r.y * d),
      width: Math.round(r.width * d),
      height: Math.round(r.height * d),
      fast: true,
    };
    if (rect.width <= 0 || rect.height <= 0) return null;
    try {
      let shot: CaptureResult;
      await deps.setExcluded(true).catch(() => undefined);
      try {
        shot = await deps.captureRegion(rect);
      } finally {
        await deps.setExcluded(false).catch(() => undefined);
      }
      const source = await deps.decode(`data:image/png;base64,${shot.data}`).catch(() => {
        throw new Error('Failed to load captured image');
      });
      // The shot holds the rectangle alone.
      return { source, sourceScale: r.width === 0 ? d : shot.width / r.width, origin: { x: r.x, y: r.y } };
    } catch (error) {
      deps.log('captureZoomRegion failed', { error: String(error) });
      return null;
    }
  };
  return (r) => {
    const next = chain.then(() => once(r));
    chain = next.catch(() => undefined);
    return next;
  };
}
