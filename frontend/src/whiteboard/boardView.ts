// The board's camera outlives its view: leaving the whiteboard and coming back, resetting the
// zoom, saving the board and opening it again all show the drawing where the person left it.
import { afterResize, clampZoom, INITIAL_VIEW, viewportGrowth, type CameraView, type Viewport } from './camera';

type Listener = () => void;

let kept: CameraView = INITIAL_VIEW;
// The viewport the drawing was last shown at, kept with the view across entries: a board entered
// again is compared with the size the person left it at, not with whatever size the window
// manager happens to give first (the minimum hint, a step of a slow resize), so the drawing is
// back where it was whatever order the sizes arrive in.
let shownAt: Viewport | null = null;
const listeners = new Set<Listener>();

export const boardView = {
  get: (): CameraView => kept,
  set(next: CameraView): void {
    if (next === kept) return;
    kept = next;
    for (const listener of listeners) listener();
  },
  /**
   * A view read from a board file. Its pan is counted from the middle of whatever viewport shows
   * it, so no earlier size may move it: the first size it is shown at only becomes the base.
   */
  load(view: CameraView): void {
    shownAt = null;
    boardView.set(view);
  },
  /**
   * One measurement of the canvas area. Sizes seen behind a mode switch's veil were never shown
   * with the drawing and change nothing; a size in view moves the pan by half the growth since the
   * size the drawing was last shown at (`viewportGrowth`), in this entry or an earlier one.
   */
  measured(next: Viewport, veiled: boolean): void {
    const growth = viewportGrowth(shownAt, next, veiled);
    shownAt = growth.base;
    if (growth.dw !== 0 || growth.dh !== 0) boardView.set(afterResize(kept, growth.dw, growth.dh));
  },
  subscribe(listener: Listener): () => void {
    listeners.add(listener);
    return () => void listeners.delete(listener);
  },
};

/** The canvas record a saved board carries: the view on screen when it was saved. */
export const canvasRecordOf = (view: CameraView): CameraView => ({ zoom: view.zoom, panX: view.panX, panY: view.panY });

/**
 * The view a board file's canvas record asks for. Files written before the record held the live
 * view, and anything out of range, still open: the zoom is kept within the camera's limits and a
 * pan that is not a finite number is taken as none.
 */
export function viewOfCanvasRecord(
  record: { zoom: unknown; panX: unknown; panY: unknown } | null | undefined,
): CameraView {
  if (!record) return INITIAL_VIEW;
  const finite = (v: unknown): v is number => typeof v === 'number' && Number.isFinite(v);
  return {
    zoom: finite(record.zoom) && record.zoom > 0 ? clampZoom(record.zoom) : INITIAL_VIEW.zoom,
    panX: finite(record.panX) ? record.panX : 0,
    panY: finite(record.panY) ? record.panY : 0,
  };
}
