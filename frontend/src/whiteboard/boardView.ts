// The board's camera outlives its view: leaving the whiteboard and coming back, resetting the
// zoom, saving the board and opening it again all show the drawing where the person left it.
import { clampZoom, INITIAL_VIEW, type CameraView } from './camera';

type Listener = () => void;

let kept: CameraView = INITIAL_VIEW;
const listeners = new Set<Listener>();

export const boardView = {
  get: (): CameraView => kept,
  set(next: CameraView): void {
    if (next === kept) return;
    kept = next;
    for (const listener of listeners) listener();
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
