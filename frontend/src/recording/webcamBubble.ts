// The camera bubble's page: the camera in a video element and dragging the window, which the back
// end keeps inside the recorded rectangle.

export interface BubbleQuery {
  rx: number;
  ry: number;
  rw: number;
  rh: number;
  sz: number;
}

export function readBubbleQuery(search: string): BubbleQuery {
  const q = new URLSearchParams(search);
  const num = (key: string, fallback: number) => {
    const v = q.get(key);
    const n = v === null ? NaN : Number(v);
    return Number.isFinite(n) ? n : fallback;
  };
  return { rx: num('rx', 0), ry: num('ry', 0), rw: num('rw', 9999), rh: num('rh', 9999), sz: num('sz', 140) };
}

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface BubblePage {
  video: HTMLVideoElement;
  error: HTMLElement;
  drag: HTMLElement;
  mediaDevices?: Pick<MediaDevices, 'getUserMedia'>;
  invoke: Invoke | null;
  pixelRatio: number;
  query: BubbleQuery;
}

export async function startCamera(page: Pick<BubblePage, 'video' | 'error' | 'mediaDevices'>): Promise<boolean> {
  try {
    if (!page.mediaDevices) throw new Error('no camera access');
    const stream = await page.mediaDevices.getUserMedia({
      video: { width: { ideal: 240 }, height: { ideal: 240 }, facingMode: 'user' },
    });
    page.video.srcObject = stream;
    return true;
  } catch {
    page.video.style.display = 'none';
    page.error.style.display = 'flex';
    return false;
  }
}

/** The window's new corner for a pointer that moved from `start` to `now` (screen CSS pixels). */
export function dragTarget(
  origin: { x: number; y: number },
  start: { x: number; y: number },
  now: { x: number; y: number },
  ratio: number,
) {
  return { x: Math.round(origin.x + (now.x - start.x) * ratio), y: Math.round(origin.y + (now.y - start.y) * ratio) };
}

export function installDragging(page: BubblePage): void {
  const { drag, invoke, query } = page;
  let active = false;
  let origin = { x: 0, y: 0 };
  let start = { x: 0, y: 0 };
  const end = () => {
    active = false;
    drag.classList.remove('dragging');
  };
  drag.addEventListener('pointerdown', (e) => {
    e.preventDefault();
    if (!invoke) return;
    const pointer = { x: e.screenX, y: e.screenY };
    const id = e.pointerId;
    invoke('get_webcam_pos').then(
      (pos) => {
        origin = pos as { x: number; y: number };
        start = pointer;
        active = true;
        drag.classList.add('dragging');
        try {
          drag.setPointerCapture(id);
        } catch {
          // The press may already be over.
        }
      },
      () => undefined,
    );
  });
  drag.addEventListener('pointermove', (e) => {
    if (!active || !invoke) return;
    const { x, y } = dragTarget(origin, start, { x: e.screenX, y: e.screenY }, page.pixelRatio);
    void invoke('move_webcam', { x, y, rx: query.rx, ry: query.ry, rw: query.rw, rh: query.rh, size: query.sz }).catch(
      () => undefined,
    );
  });
  drag.addEventListener('pointerup', (e) => {
    end();
    try {
      drag.releasePointerCapture(e.pointerId);
    } catch {
      // Already released.
    }
  });
  drag.addEventListener('lostpointercapture', end);
}
